// Files zavix writes under a name someone else may have planted: a link there is replaced by the
// new file, never followed to truncate what it points at.
#include "tests/cli/CliFixture.h"

#include <filesystem>

namespace {

class PlantedFilesTest : public CliFixture {};

TEST_F(PlantedFilesTest, AWatchCsvReplacesALinkInsteadOfTruncatingItsTarget) {
  StartSimulator("CLIA");
  WriteFile(Path("precious.txt"), "keep me\n");
  for (const char* option : {"--csv", "-o"}) {
    std::filesystem::remove(Path("out.csv"));
    std::filesystem::create_symlink(Path("precious.txt"), Path("out.csv"));
    const RunResult r = std::string(option) == "--csv"
                            ? Zavix({"watch", "CLIA", "--count", "1", "--csv", Path("out.csv")})
                            : Zavix({"read", "CLIA", "-o", Path("out.csv")});
    EXPECT_EQ(r.Status, 0) << option << ": " << r.Err;
    EXPECT_EQ(ReadFile(Path("precious.txt")), "keep me\n") << option;
    EXPECT_FALSE(std::filesystem::is_symlink(Path("out.csv"))) << option;
    EXPECT_FALSE(ReadFile(Path("out.csv")).empty()) << option;
  }
}

}  // namespace
