// Start-up cost of the program against a bare Qt window, measured side by side in one run.
//
// A: the program in a program directory of its own (the built library, sky and position tables
//    linked in, a copy of the executable): start-up to the end of its deferred part, then closing
//    the normal way (an empty script under --fast), offscreen.
// B: a bare QMainWindow shown and closed (bench_bare_window, linked with QtWidgets only), offscreen.
// The two run in turn (A B A B ...), each as a child process; its CPU time (user + system) and its
// peak resident memory come from the kernel's accounting of the finished child (wait4). The figures
// printed are medians and the ratios A / B of the pairs' medians. Not a test: nothing is asserted.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct ChildCost {
    double cpuSeconds = 0;
    double peakMiB = 0;
    bool ok = false;
};

ChildCost runChild(const std::vector<std::string>& argv, const std::string& workDir) {
    ChildCost cost;
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(workDir.c_str()) != 0) _exit(126);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // What the children print is not part of the measure.
        if (FILE* null = std::fopen("/dev/null", "w")) {
            dup2(fileno(null), 1);
            dup2(fileno(null), 2);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return cost;
    cost.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    cost.peakMiB = double(usage.ru_maxrss) / 1024.0;  // KiB on Linux
    cost.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return cost;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    // The program directory of the measured program (the executable copied: its folder is the
    // program directory, where it writes its settings and takes its lock).
    QTemporaryDir dir;
    const QString built = SKALVION_PROGRAM_DIR;
    for (const char* name : {"libStreamReader.so", "Sky.ini", "Positions"})
        QFile::link(built + "/" + name, dir.filePath(name));
    if (!QFile::copy(built + "/Skalvion_2", dir.filePath("Skalvion_2"))) {
        std::fprintf(stderr, "cannot copy %s/Skalvion_2\n", qPrintable(built));
        return 1;
    }
    QFile::setPermissions(dir.filePath("Skalvion_2"), QFile::permissions(built + "/Skalvion_2"));
    QFile script(dir.filePath("quit.script"));
    if (!script.open(QIODevice::WriteOnly)) return 1;
    script.close();

    const std::string workDir = dir.path().toStdString();
    const std::vector<std::string> program = {dir.filePath("Skalvion_2").toStdString(), "--fast", "--script",
                                              dir.filePath("quit.script").toStdString()};
    const std::vector<std::string> bare = {(QCoreApplication::applicationDirPath() + "/bench_bare_window").toStdString()};

    // One warm-up of each (file cache, font cache), not counted.
    runChild(program, workDir);
    runChild(bare, workDir);
    std::vector<double> cpuA, cpuB, memA, memB, cpuRatio, memRatio;
    for (int i = 0; i < runs; ++i) {
        const ChildCost a = runChild(program, workDir);
        const ChildCost b = runChild(bare, workDir);
        if (!a.ok || !b.ok || b.cpuSeconds <= 0) {
            std::fprintf(stderr, "run %d failed (program %s, bare window %s)\n", i, a.ok ? "ok" : "FAILED",
                         b.ok ? "ok" : "FAILED");
            continue;
        }
        cpuA.push_back(a.cpuSeconds);
        cpuB.push_back(b.cpuSeconds);
        memA.push_back(a.peakMiB);
        memB.push_back(b.peakMiB);
        cpuRatio.push_back(a.cpuSeconds / b.cpuSeconds);
        memRatio.push_back(a.peakMiB / b.peakMiB);
    }
    if (cpuRatio.empty()) return 1;
    std::printf("start-up and quit, %zu pairs (medians)\n", cpuRatio.size());
    std::printf("  program      CPU %7.3f s   peak memory %7.1f MiB\n", median(cpuA), median(memA));
    std::printf("  bare window  CPU %7.3f s   peak memory %7.1f MiB\n", median(cpuB), median(memB));
    std::printf("  ratio        CPU %7.2f x   peak memory %7.2f x\n", median(cpuRatio), median(memRatio));
    return 0;
}
