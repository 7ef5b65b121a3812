// The serial port names the system has registered, read once from the serial device map and
// kept sorted so that short names come first (COM2 before COM10), without duplicates.
#pragma once

#include <string>
#include <vector>

// Shorter names first: the length of a minus the length of b when they differ. Names of one
// length in byte order (unsigned): negative, 0 or positive at the first differing byte.
int ComparePortNames(const char* a, const char* b);

class PortNameList {
 public:
  static constexpr int InitialRoom = 10;
  static constexpr int GrowBy = 5;

  PortNameList();  // Init: empty, then ReadPortNames
  PortNameList(const PortNameList&) = delete;
  PortNameList& operator=(const PortNameList&) = delete;
  virtual ~PortNameList() = default;

  virtual void Done();  // frees the names
  void Free();
  // The order the list keeps.
  virtual int Compare(const char* a, const char* b) const;

  // Adds an owned copy of name at its sorted place. False (nothing added) for a name that
  // compares equal to one listed, or for an empty or null name.
  bool Insert(const char* name);
  // Adds the port names of the serial device map.
  void ReadPortNames();

  int GetCount() const { return static_cast<int>(Names.size()); }
  // The name at index, or null past the end.
  const char* At(int index) const;

 private:
  // Binary search: true when found; index is the match or the insertion place.
  bool Search(const char* name, int& index) const;

  std::vector<std::string> Names;
};

// The port list's own name for a port as a user typed it: the name itself when it is listed,
// else the listed port whose device it names ("/dev/ttyUSB0", a /dev/serial/by-id link,
// "/dev/ttyS0", the terminal "/dev/pts/7" a virtual port's link points at). Empty when no listed
// port is meant.
std::string ListedPortName(const std::string& typed);

// ListedPortName of each name.
std::vector<std::string> ListedPortNames(const std::vector<std::string>& typed);
