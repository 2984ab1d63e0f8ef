/*
 * Claims names through PosixSingleInstance in scratch folders and checks who gets them and what a
 * refusal says. Claim returns an owning pointer that holds the name until it is reset. A null
 * result is told apart by the failure text: it stays empty when another claim holds the name and
 * carries the reason when the lock could not be created.
 */
#include "platform/posix/posix_single_instance.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/temp_folder.h"

namespace varnholt {
namespace {

TEST(PosixSingleInstanceTest, SecondClaimFailsUntilTheFirstIsReleased) {
    // The process id in the folder name keeps test runs going on at the same time from holding
    // each other's locks.
    const auto folder =
        std::filesystem::temp_directory_path() / ("varnholt-instance-" + std::to_string(getpid()));
    PosixSingleInstance instances({folder});
    const std::string name = "ORVANECORVIN,0x12,0xab";
    std::string failure;

    auto first = instances.Claim(name, failure);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(instances.Claim(name, failure), nullptr);
    EXPECT_EQ(failure, "");  // held by another: nothing failed
    // Locks are per name, so this one is free while `first` is held. The returned claim is a
    // temporary and ends with the statement.
    EXPECT_NE(instances.Claim("another name", failure), nullptr);

    first.reset();
    EXPECT_NE(instances.Claim(name, failure), nullptr);
    std::filesystem::remove_all(folder);
}

// Two instances with their own state folders must still not share the install folder.
TEST(PosixSingleInstanceTest, AnyFolderInCommonKeepsTheSecondOut) {
    TempFolder temp;
    PosixSingleInstance first({temp.Path() / "state1", temp.Path() / "data"});
    PosixSingleInstance second({temp.Path() / "state2", temp.Path() / "data"});
    std::string failure;
    auto held = first.Claim("name", failure);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(second.Claim("name", failure), nullptr);
    EXPECT_EQ(failure, "");
    held.reset();
    // The second's own lock was let go when it was refused.
    EXPECT_NE(second.Claim("name", failure), nullptr);
}

TEST(PosixSingleInstanceTest, AFolderThatCannotBeWrittenSaysWhatFailed) {
    TempFolder temp;
    std::ofstream(temp.Path() / "file") << "not a folder";
    // A regular file stands where a parent folder is needed, so creating the lock fails with
    // ENOTDIR for root too, whom permission bits would not stop.
    PosixSingleInstance instances({temp.Path() / "file" / "state"});
    std::string failure;
    EXPECT_EQ(instances.Claim("name", failure), nullptr);
    EXPECT_EQ(failure, "cannot create the single-instance lock " +
                           (temp.Path() / "file" / "state" / "name.lock").string() +
                           ": Not a directory");
}

}  // namespace
}  // namespace varnholt
