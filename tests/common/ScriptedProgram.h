// The program as an installer runs it: a copy of the built program in a program folder of its own
// (the tuner library, position tables, test cards and report tool beside it), a scenario text as its
// Sky.ini, and a script run headless under --fast. QtCore only: core tests use it too.
#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <utility>

struct ScriptedProgramRun {
    int exitCode = -1;  // -1: the program could not be set up or did not finish in time
    QString out, err;
};

// The default scenario beside the built program, its lines ended by LF alone (the file ends them with
// CR LF), ready to be edited line by line.
inline QString defaultSkyText() {
    QFile in(QStringLiteral(SKALVION_PROGRAM_DIR "/Sky.ini"));
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                        : QString();
}

inline ScriptedProgramRun runScriptedProgram(const QString& skyText, const QString& script, int timeoutMs = 540000) {
    ScriptedProgramRun r;
    QTemporaryDir dir;
    const QString built = QStringLiteral(SKALVION_PROGRAM_DIR);
    QFile::copy(built + "/Skalvion_2", dir.filePath("Skalvion_2"));
    for (const char* name : {"libStreamReader.so", "Positions", "TestCard", "tsreport"})
        QFile::link(built + "/" + name, dir.filePath(name));
    for (const auto& [name, text] : {std::pair{QStringLiteral("Sky.ini"), skyText}, std::pair{QStringLiteral("case.script"), script}}) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly)) return r;
        f.write(text.toUtf8());
    }
    QProcess p;
    p.setWorkingDirectory(dir.path());
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("SKALVION_SKY");
    p.setProcessEnvironment(env);
    p.start(dir.filePath("Skalvion_2"), {"--fast", "--script", dir.filePath("case.script")});
    if (!p.waitForFinished(timeoutMs)) return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
