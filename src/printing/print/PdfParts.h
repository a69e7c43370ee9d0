#pragma once

#include <QString>
#include <functional>

// A large print job to a PDF file is drawn by several processes at once: the
// program forks one child for each further core, each child draws its own
// run of sheets into a file of its own, and the parts are joined when all are
// done. Forking is safe only while the process runs a single thread (the
// command line); anywhere else a job is drawn in one part.
namespace PdfParts {

// How many parts a job of `sheets` sheets is drawn in: one per core, each of
// at least 200 sheets; 1 where forking is not safe. The environment variable
// TVM_PDF_PARTS sets the number instead (1: never split; at most one part a
// sheet).
int partCount(int sheets);

// Draws `draw` in a forked child and returns at once. `draw` returns the
// number of template copies it placed, or throws; the child never returns
// and shows no message. For tests, TVM_TEST_FAIL_PDF_PART=N makes the child
// drawing part N (1 = the first child) fail without drawing.
class Child {
public:
    Child(int part, const std::function<int()>& draw);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Waits for the child; the copies it placed, or -1 when it failed.
    int wait();

private:
    int m_pid = -1;
    int m_pipe = -1;
    int m_result = -1;
};

} // namespace PdfParts
