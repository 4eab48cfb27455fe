// Preloaded into a program (LD_PRELOAD) to end it in the middle of writing a
// file: the first write() whose bytes contain the text of the environment
// variable E2E_KILL_WRITING writes only the first half of its bytes, then the
// process kills itself with SIGKILL, as a crash or a power cut would end it.
// It says so on the standard error first. Likewise the first rename() onto a
// name that contains the text of E2E_KILL_RENAMING kills the process before
// the rename, when the new file is written whole but not yet in place.
// Without the variables every write and rename goes through unchanged.

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

extern "C" ssize_t write(int fd, const void* buffer, size_t count)
{
    static const char* const marker = std::getenv("E2E_KILL_WRITING");
    if (marker && *marker && count > 0
        && memmem(buffer, count, marker, std::strlen(marker)) != nullptr) {
        static const char note[] = "e2e_kill_in_write: killed while writing\n";
        syscall(SYS_write, 2, note, sizeof note - 1);
        syscall(SYS_write, fd, buffer, count / 2);
        raise(SIGKILL);
    }
    return syscall(SYS_write, fd, buffer, count);
}

extern "C" int rename(const char* from, const char* to)
{
    static const char* const marker = std::getenv("E2E_KILL_RENAMING");
    if (marker && *marker && to && std::strstr(to, marker) != nullptr) {
        static const char note[] = "e2e_kill_in_write: killed before renaming\n";
        syscall(SYS_write, 2, note, sizeof note - 1);
        raise(SIGKILL);
    }
    using rename_function = int (*)(const char*, const char*);
    static const auto next = reinterpret_cast<rename_function>(dlsym(RTLD_NEXT, "rename"));
    return next(from, to);
}
