#include "printing/print/PdfParts.h"

#include <QDir>
#include <QThread>
#include <algorithm>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace PdfParts {

namespace {

// A child process drawing fewer sheets than this costs more in forking, in
// embedding its own copy of the fonts and in the joining than it saves.
constexpr int MinimumSheets = 200;
constexpr int MostParts = 8;

bool singleThreaded() {
#ifdef Q_OS_LINUX
    return QDir(QStringLiteral("/proc/self/task"))
               .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
               .size() == 1;
#else
    return false;
#endif
}

} // namespace

int partCount(int sheets) {
    bool set = false;
    const int wanted = qEnvironmentVariableIntValue("TVM_PDF_PARTS", &set);
    const int parts = set && wanted > 0 ? std::min({wanted, MostParts, sheets})
                                        : std::min(std::min(MostParts, QThread::idealThreadCount()),
                                                   sheets / MinimumSheets);
    if (parts < 2 || !singleThreaded())
        return 1;
    return parts;
}

#ifdef Q_OS_LINUX

Child::Child(int part, const std::function<int()>& draw) {
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    if (pid == 0) {
        close(fds[0]);
        int copies = -1;
        try {
            if (qEnvironmentVariableIntValue("TVM_TEST_FAIL_PDF_PART") != part)
                copies = draw();
        } catch (...) {
            copies = -1;
        }
        const ssize_t written = write(fds[1], &copies, sizeof copies);
        // No destructors and no exit handlers: what the child shares with the
        // parent (the database connection, open files) stays the parent's.
        _exit(written == ssize_t(sizeof copies) && copies >= 0 ? 0 : 1);
    }
    close(fds[1]);
    m_pid = pid;
    m_pipe = fds[0];
}

Child::~Child() {
    wait();
}

int Child::wait() {
    if (m_pid < 0)
        return m_result;
    int copies = -1;
    ssize_t got = 0;
    do {
        got = read(m_pipe, &copies, sizeof copies);
    } while (got < 0 && errno == EINTR);
    close(m_pipe);
    int status = 0;
    pid_t done = 0;
    do {
        done = waitpid(m_pid, &status, 0);
    } while (done < 0 && errno == EINTR);
    const bool ok = done == m_pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                    got == ssize_t(sizeof copies);
    m_result = ok ? copies : -1;
    m_pid = -1;
    m_pipe = -1;
    return m_result;
}

#else

Child::Child(int, const std::function<int()>&) {}
Child::~Child() = default;
int Child::wait() {
    return m_result;
}

#endif

} // namespace PdfParts
