// The program's resource table: dialog templates and icons registered by id at start.
#include "platform/Resources.h"

#include <map>

namespace {

// Keeps two separate id tables, one for dialog templates and one for icons, so the same id may
// stand in both. Only pointers are stored: a registered object must outlive its lookups.
// Registering an id again replaces its pointer, and an unknown id finds null.
std::map<int, const DialogTemplate*>& DialogTemplates() {
  static std::map<int, const DialogTemplate*> templates;
  return templates;
}

std::map<int, const IconImage*>& Icons() {
  static std::map<int, const IconImage*> icons;
  return icons;
}

}  // namespace

void RegisterDialogTemplate(int id, const DialogTemplate* dialogTemplate) {
  DialogTemplates()[id] = dialogTemplate;
}

void RegisterIcon(int id, const IconImage* icon) {
  Icons()[id] = icon;
}

const DialogTemplate* FindDialogTemplate(int id) {
  auto found = DialogTemplates().find(id);
  return found == DialogTemplates().end() ? nullptr : found->second;
}

const IconImage* FindIcon(int id) {
  auto found = Icons().find(id);
  return found == Icons().end() ? nullptr : found->second;
}
