// Preloaded into a program (LD_PRELOAD) to end it in the middle of writing a
// file: the first write() whose bytes contain the text of the environment
// variable E2E_KILL_WRITING writes only the first half of its bytes, then the
// process kills itself with SIGKILL, as a crash or a power cut would end it.
// It says so on the standard error first. Without the variable every write
// goes through unchanged.

#include <csignal>
#include <cstdlib>
#include <cstring>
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
