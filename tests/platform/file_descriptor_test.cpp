/*
 * Tests an owning wrapper of a POSIX file descriptor. It closes the descriptor it holds on
 * destruction, on reset and when another one is move-assigned over it. A move or a release hands
 * the descriptor on unclosed. An explicit close reports whether it succeeded. Descriptors come
 * from opening /dev/null, and fcntl tells whether one is still open.
 */
#include "platform/file_descriptor.h"

#include <gtest/gtest.h>

#include <fcntl.h>

using namespace vellomar;

namespace {

// F_GETFD returns -1 for any number that is not an open descriptor.
bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// O_CLOEXEC keeps the descriptor out of any process the test run spawns.
int freshDescriptor() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

}  // namespace

TEST(FileDescriptor, ClosesWhatItOwnsOnceWhereverOwnershipEnds) {
    const int scoped = freshDescriptor();
    { const FileDescriptor owner(scoped); }
    EXPECT_FALSE(isOpen(scoped)) << "closed when it goes out of scope";

    const int moved = freshDescriptor();
    FileDescriptor from(moved);
    FileDescriptor to(std::move(from));
    // The moved-from wrapper holds nothing, so its destructor must not close the descriptor that
    // now belongs to 'to'.
    EXPECT_FALSE(from.valid());
    EXPECT_EQ(to.get(), moved);
    // Self-move-assignment must neither close nor drop the descriptor.
    to = std::move(to);
    EXPECT_TRUE(isOpen(moved)) << "moving onto itself keeps it";

    const int replaced = freshDescriptor();
    FileDescriptor other(replaced);
    other = std::move(to);
    EXPECT_FALSE(isOpen(replaced)) << "assignment closes the one it replaces";
    EXPECT_TRUE(isOpen(moved));
    // reset closes the held descriptor and leaves the wrapper empty.
    other.reset();
    EXPECT_FALSE(isOpen(moved));
    EXPECT_FALSE(other.valid());
}

TEST(FileDescriptor, ReleaseHandsTheDescriptorOverUnclosed) {
    const int fd = freshDescriptor();
    int released = -1;
    {
        FileDescriptor owner(fd);
        // After release the owner is empty, so leaving the scope closes nothing. The test closes
        // the descriptor itself at the end.
        released = owner.release();
        EXPECT_FALSE(owner.valid());
    }
    EXPECT_EQ(released, fd);
    EXPECT_TRUE(isOpen(fd));
    ::close(fd);
}

// The relay trusts this answer before it reports a stored file: an error of the close must come back.
TEST(FileDescriptor, CloseSaysWhetherTheCloseSucceeded) {
    const int fd = freshDescriptor();
    FileDescriptor owner(fd);
    EXPECT_TRUE(owner.close());
    EXPECT_FALSE(isOpen(fd));
    EXPECT_FALSE(owner.valid());
    EXPECT_TRUE(owner.close()) << "nothing held, nothing failed";

    // Above any descriptor limit, so never one that is open.
    FileDescriptor failing(1 << 24);
    // Closing a number that is not open fails, and that failure is returned as false.
    EXPECT_FALSE(failing.close());
}
