// A small in-memory file system in user space (FUSE) with one folder, for
// faults that the kernel's own file systems do not make on demand: while a
// file named ".fail-fsync" exists in it, every other file's fsync and
// fdatasync fail with the errno number written in that file.
//   faultfs -f -s MOUNTPOINT

#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

struct Node
{
    std::vector<char> data;
    mode_t mode = S_IFREG | 0644;
};

std::map<std::string, Node> &files()
{
    static std::map<std::string, Node> all;
    return all;
}

constexpr char FailFsync[] = "/.fail-fsync";

Node *find(const char *path)
{
    const auto it = files().find(path);
    return it == files().end() ? nullptr : &it->second;
}

int getattr(const char *path, struct stat *status, fuse_file_info *)
{
    std::memset(status, 0, sizeof *status);
    if (std::strcmp(path, "/") == 0) {
        status->st_mode = S_IFDIR | 0777;
        status->st_nlink = 2;
        return 0;
    }
    const Node *node = find(path);
    if (!node)
        return -ENOENT;
    status->st_mode = node->mode;
    status->st_nlink = 1;
    status->st_size = off_t(node->data.size());
    return 0;
}

int readdir(const char *, void *buffer, fuse_fill_dir_t fill, off_t, fuse_file_info *, fuse_readdir_flags)
{
    fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags(0));
    fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags(0));
    for (const auto &[name, node] : files())
        fill(buffer, name.c_str() + 1, nullptr, 0, fuse_fill_dir_flags(0));
    return 0;
}

int create(const char *path, mode_t mode, fuse_file_info *)
{
    files()[path].mode = S_IFREG | (mode & 07777);
    return 0;
}

int open(const char *path, fuse_file_info *info)
{
    Node *node = find(path);
    if (!node)
        return -ENOENT;
    if (info->flags & O_TRUNC)
        node->data.clear();
    return 0;
}

int read(const char *path, char *buffer, size_t size, off_t offset, fuse_file_info *)
{
    const Node *node = find(path);
    if (!node)
        return -ENOENT;
    if (std::size_t(offset) >= node->data.size())
        return 0;
    const std::size_t n = std::min(size, node->data.size() - std::size_t(offset));
    std::memcpy(buffer, node->data.data() + offset, n);
    return int(n);
}

int write(const char *path, const char *buffer, size_t size, off_t offset, fuse_file_info *)
{
    Node *node = find(path);
    if (!node)
        return -ENOENT;
    if (node->data.size() < std::size_t(offset) + size)
        node->data.resize(std::size_t(offset) + size);
    std::memcpy(node->data.data() + offset, buffer, size);
    return int(size);
}

int truncate(const char *path, off_t size, fuse_file_info *)
{
    Node *node = find(path);
    if (!node)
        return -ENOENT;
    node->data.resize(std::size_t(size));
    return 0;
}

int chmod(const char *path, mode_t mode, fuse_file_info *)
{
    Node *node = find(path);
    if (!node)
        return -ENOENT;
    node->mode = (node->mode & S_IFMT) | (mode & 07777);
    return 0;
}

int utimens(const char *path, const timespec *, fuse_file_info *)
{
    return find(path) ? 0 : -ENOENT;
}

int unlink(const char *path)
{
    return files().erase(path) ? 0 : -ENOENT;
}

int rename(const char *from, const char *to, unsigned int)
{
    const auto it = files().find(from);
    if (it == files().end())
        return -ENOENT;
    Node node = std::move(it->second);
    files().erase(it);
    files()[to] = std::move(node);
    return 0;
}

int fsync(const char *path, int, fuse_file_info *)
{
    const Node *control = find(FailFsync);
    if (control && std::strcmp(path, FailFsync) != 0)
        return -std::atoi(std::string(control->data.begin(), control->data.end()).c_str());
    return 0;
}

int fsyncdir(const char *, int, fuse_file_info *)
{
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    fuse_operations operations {};
    operations.getattr = getattr;
    operations.readdir = readdir;
    operations.create = create;
    operations.open = open;
    operations.read = read;
    operations.write = write;
    operations.truncate = truncate;
    operations.chmod = chmod;
    operations.utimens = utimens;
    operations.unlink = unlink;
    operations.rename = rename;
    operations.fsync = fsync;
    operations.fsyncdir = fsyncdir;
    return fuse_main(argc, argv, &operations, nullptr);
}
