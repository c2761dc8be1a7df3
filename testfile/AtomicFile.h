#pragma once

#include <cstdint>
#include <string>
#include <sys/stat.h>

// Makes a file whole under a name: the new contents go into a file beside
// the target, which gets the name only when it is whole and on the disk.
// Until commit() the target stays exactly as it was, and a process killed at
// any moment leaves no partial file behind.
//
// The steps: an unnamed file in the target's folder (O_TMPFILE), or, where
// the file system has none, a temporary name that no earlier run can have
// left behind; the caller writes into descriptor(); commit() syncs it,
// gives it the target's owner, group and mode where the process may, names
// it (renamed over an old target) and syncs the folder. While it lives, the
// new file holds an exclusive flock lock, so that a cleaner of what dead
// runs left beside a file (see Backups.h) can tell a live temporary from a
// dead one, and so that the entry window cannot start on the new file
// before its owner is done with it. A symbolic link as
// the target is followed: the file it names is replaced, the link stays
// (unless Links::Replace asks for the link itself to be replaced).
class TAtomicFile
{
public:
    enum class Links {
        // Replace the file a link names, where the rule of the kernel's
        // fs.protected_symlinks lets open() follow it, whether or not the
        // machine turns that rule on: EACCES for another user's link in a
        // sticky folder that anyone may write.
        Follow,
        // Replace a link itself, leaving the file it names alone.
        Replace,
    };

    TAtomicFile() = default;
    // Discards what was not committed.
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile &) = delete;
    TAtomicFile &operator=(const TAtomicFile &) = delete;

    // Prepares the new file for target: 0 or the errno of the failure. The
    // owner, group and mode come from attributes when given, else from the
    // file being replaced, else those of a new file (0666 less the umask,
    // or what a default ACL of the folder gives, as open() makes it).
    // A set-user-id or set-group-id bit is never given.
    [[nodiscard]] int open(const std::string &target, const struct stat *attributes = nullptr,
                           Links links = Links::Follow);
    [[nodiscard]] int descriptor() const { return m_fd; }
    // The path that is replaced (the target, or the file a link names).
    [[nodiscard]] const std::string &targetPath() const { return m_target; }

    // Everything before the rename: syncs the file, gives it its owner,
    // group and mode, and a temporary name beside the target where it has
    // none yet. 0, or the errno of the step that failed, and then nothing
    // is left. commit() does it when it was not done.
    [[nodiscard]] int ready();
    // Syncs, names and syncs the folder: 0, or the errno of the step that
    // failed. Up to the rename the target is then as it was and nothing is
    // left; a failed folder sync comes after it, when the target already
    // holds the new contents but they may not survive a power cut. Without
    // folderSync the caller syncs the folder itself, after a rename of its
    // own in the same folder.
    [[nodiscard]] int commit(bool folderSync = true);
    // Leaves the target as it was and removes what was made; after a
    // commit, lets the new file's lock go.
    void discard();
    // Whether commit() got as far as the rename: the target holds the new
    // contents, also when the folder sync after it failed.
    [[nodiscard]] bool isNamed() const { return m_named; }

    // The temporary name while one exists on disk, else an empty string:
    // for a signal handler, which may only unlink() it.
    [[nodiscard]] const char *temporaryPath() const;

private:
    [[nodiscard]] int fail(int error);

    int m_fd = -1;
    // A second descriptor of the file that holds its lock across the close
    // of m_fd before the rename, until the object ends.
    int m_lock = -1;
    bool m_ready = false;
    std::string m_target;
    std::string m_temporary;
    struct stat m_attributes
    {
    };
    bool m_haveAttributes = false;
    bool m_named = false;
};

// A name beside target that no other run uses: random, not derived from the
// process id, which repeats inside a PID namespace.
[[nodiscard]] std::string temporaryNameBeside(const std::string &target);
// Writes all of size bytes, retrying after EINTR: false with errno set.
[[nodiscard]] bool writeAll(int fd, const char *data, std::size_t size);
// Reads up to size bytes at offset, fewer only at the end of the file (a
// network file system may give fewer in mid-file): how many came, or -1
// with errno set.
[[nodiscard]] std::int64_t readAt(int fd, char *data, std::size_t size, std::int64_t offset);
// Copies everything that from holds, read from its start with pread (its
// position stays), to the position of to: false with errno set.
[[nodiscard]] bool copyContents(int from, int to);
// Copies length bytes at offset of from to the position of to: in the
// kernel where it can, else through a buffer. 0, or errno (EIO when from
// ends early).
[[nodiscard]] int copyBytes(int from, std::int64_t offset, std::int64_t length, int to);
// Makes a whole, synced copy of what fd holds under the name backup, with
// the owner, group, mode and modification time of original (fd's status):
// 0 or the errno of the step that failed, and then nothing of the copy is
// left. The copy is left open in copy, which holds its lock. The folder is
// not synced: the caller renames the copy on and syncs it after that.
[[nodiscard]] int keepCopy(int fd, const struct stat &original, const std::string &backup, TAtomicFile &copy);
// Makes a new or renamed entry of a folder durable: 0 or errno.
[[nodiscard]] int syncFolder(const std::string &folder);
// Whether open() may follow path's last component where it is a symbolic
// link, by the rule of fs.protected_symlinks that TAtomicFile applies: false
// for another user's link in a sticky folder that anyone may write.
[[nodiscard]] bool mayFollowLink(const std::string &path);
// The folder part of a path, "." for a bare name.
[[nodiscard]] std::string folderOf(const std::string &path);
