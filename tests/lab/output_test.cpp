// The lab's files: a written file appears whole or not at all, a path the lab did not make is
// never removed, and what it reads is bounded.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "lab/output.h"
#include "support/read_file.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;

namespace {

size_t FilesIn(const fs::path& dir) {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(dir)) n += e.is_regular_file() || e.is_symlink();
  return n;
}

}  // namespace

TEST(LabOutput, AFileAppearsWholeOrNotAtAll) {
  TempDir dir;
  std::ofstream("out.csv") << "old";
  ::chmod("out.csv", 0640);
  std::string error;
  {
    lab::OutputFile out;
    ASSERT_TRUE(out.open("out.csv", &error)) << error;
    out.write("new, but never finished");
    EXPECT_EQ(Slurp("out.csv"), "old");  // the new content grows beside it
    EXPECT_EQ(FilesIn(dir.path()), 2u);
  }
  EXPECT_EQ(Slurp("out.csv"), "old");
  EXPECT_EQ(FilesIn(dir.path()), 1u);  // the temporary file went with it

  lab::OutputFile out;
  ASSERT_TRUE(out.open("out.csv", &error)) << error;
  out.write("new");
  ASSERT_TRUE(out.commit(&error)) << error;
  EXPECT_EQ(Slurp("out.csv"), "new");
  EXPECT_EQ(FilesIn(dir.path()), 1u);
  struct stat st;
  ASSERT_EQ(::stat("out.csv", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // a file replaced keeps its permissions
}

TEST(LabOutput, WhatCannotBeReplacedIsWrittenAndNeverRemoved) {
  TempDir dir;
  std::string error;
  // A device: the error is the device's, and the device stays.
  EXPECT_FALSE(lab::WriteOutput("/dev/full", "x", &error));
  EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
  struct stat st;
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_TRUE(lab::WriteOutput("/dev/null", "x", &error)) << error;

  // A link is written through and stays a link; a link to nothing yet makes its file.
  std::ofstream("real.png") << "old";
  fs::create_symlink("real.png", "link.png");
  fs::create_symlink("later.png", "dangling.png");
  ASSERT_TRUE(lab::WriteOutput("link.png", "new", &error)) << error;
  EXPECT_TRUE(fs::is_symlink("link.png"));
  EXPECT_EQ(Slurp("real.png"), "new");
  ASSERT_TRUE(lab::WriteOutput("dangling.png", "made", &error)) << error;
  EXPECT_TRUE(fs::is_symlink("dangling.png"));
  EXPECT_EQ(Slurp("later.png"), "made");

  fs::create_directory("folder");
  EXPECT_FALSE(lab::WriteOutput("folder", "x", &error));
  EXPECT_EQ(error, "cannot write folder: it is a directory");
  EXPECT_TRUE(fs::is_directory("folder"));
  EXPECT_FALSE(lab::WriteOutput("no/such/dir/x.png", "x", &error));
  EXPECT_EQ(error, "cannot write no/such/dir/x.png: No such file or directory");
}

TEST(LabOutput, PermissionsAreTakenAsWritingInPlaceWouldFindThem) {
  unprivileged::Run([] {
    TempDir dir;
    fs::create_directory("locked");
    std::ofstream("locked/out.csv") << "old";
    ::chmod("locked", 0555);
    std::string error;
    EXPECT_TRUE(lab::WriteOutput("locked/out.csv", "new", &error)) << error;
    EXPECT_EQ(Slurp("locked/out.csv"), "new");
    EXPECT_FALSE(lab::WriteOutput("locked/other.csv", "new", &error));
    EXPECT_FALSE(fs::exists("locked/other.csv"));
    ::chmod("locked", 0755);

    // A file made read-only is not replaced behind its back.
    std::ofstream("kept.csv") << "kept";
    ::chmod("kept.csv", 0444);
    EXPECT_FALSE(lab::WriteOutput("kept.csv", "new", &error));
    EXPECT_EQ(error, "cannot write kept.csv: Permission denied");
    EXPECT_EQ(Slurp("kept.csv"), "kept");
  });
}

TEST(LabInput, ReadsAreBoundedAndRefuseFolders) {
  TempDir dir;
  std::string text, error;
  EXPECT_FALSE(lab::ReadInput("/dev/zero", &text, &error, 1 << 20));
  EXPECT_EQ(error, "/dev/zero is larger than 1 MB: not a file the lab reads");
  EXPECT_TRUE(text.empty());
  fs::create_directory("folder");
  EXPECT_FALSE(lab::ReadInput("folder", &text, &error));
  EXPECT_EQ(error, "folder is a directory, not a file");
  EXPECT_FALSE(lab::ReadInput("missing", &text, &error));
  EXPECT_EQ(error, "cannot read missing: No such file or directory");
  std::ofstream("s.txt") << std::string(1 << 20, 'x');
  ASSERT_TRUE(lab::ReadInput("s.txt", &text, &error, 1 << 20)) << error;  // exactly the limit
  EXPECT_EQ(text.size(), 1u << 20);
}
