#pragma once
// Generated projects in the demo installation, shared by the benchmarks.

#include "programdata/ProgramData.h"
#include "project/ProjectData.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <memory>

namespace bench {

// How the modules of a generated project use each other.
enum class Shape {
    Separate, // none instantiates another
    Chain,    // each instantiates the next
    Flat,     // the first instantiates every other one once
};

// A project of `files` Verilog files in `folder`, each its own module m<i>
// (m0 the top; `prefix` in place of "m" where given), used as `shape` says.
// The path of its project file, or empty when it could not be written.
inline QString generateProject(const QString& folder, int files, Shape shape,
                               const QString& prefix = QStringLiteral("m"))
{
    QDir().mkpath(folder + QStringLiteral("/src"));
    QByteArray project = QStringLiteral("project_name=big\nproject_directory=%1\nbackup_directory=%1/Backup\n"
                                        "project_full_path=%1/big.zkprj\ncreation_date=12/17/26\n"
                                        "creation_time=2:00:00 AM UTC\nlast_change_date=12/17/26\n"
                                        "last_change_time=2:00:00 AM UTC\n")
                             .arg(folder)
                             .toUtf8();
    for (int i = 0; i < files; ++i) {
        const QString path = QStringLiteral("%1/src/m%2.v").arg(folder).arg(i);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        QString body;
        if (shape == Shape::Chain && i + 1 < files)
            body = QStringLiteral("  %1%2 u(.a(a), .y(y));\n").arg(prefix).arg(i + 1);
        else if (shape == Shape::Flat && i == 0)
            for (int k = 1; k < files; ++k)
                body += QStringLiteral("  %1%2 u%2(.a(a), .y());\n").arg(prefix).arg(k);
        else
            body = QStringLiteral("  assign y = a;\n");
        file.write(QStringLiteral("module %1%2(input a, output y);\n%3endmodule\n").arg(prefix).arg(i).arg(body).toUtf8());
        project += QStringLiteral("subdir_file={hdl, %1, work, active}\n").arg(path).toUtf8();
    }
    project += QStringLiteral("subdir_top={hdl, %1/src/m0.v, %2}\nsynthesis_tool=yosys\nflow=LIB\ntop_changed=0\n"
                              "chip=K1C100\npvt=typ_V1.2_T25\nuser_synthesis_script_used=0\n")
                   .arg(folder, prefix + QLatin1Char('0'))
                   .toUtf8();
    QFile file(folder + QStringLiteral("/big.zkprj"));
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(project);
    return file.fileName();
}

// A project of one Verilog file `src/chain.v` in `folder` holding `modules`
// modules m0 ... m<modules - 1>, each instantiating the next (m0 the top).
// The path of its project file, or empty when it could not be written.
inline QString generateOneFileChain(const QString& folder, int modules)
{
    QDir().mkpath(folder + QStringLiteral("/src"));
    const QString source = folder + QStringLiteral("/src/chain.v");
    QByteArray text;
    for (int i = 0; i < modules; ++i) {
        text += "module m" + QByteArray::number(i) + "(input a, output y);\n";
        if (i + 1 < modules)
            text += "  m" + QByteArray::number(i + 1) + " u(.a(a), .y(y));\n";
        else
            text += "  assign y = a;\n";
        text += "endmodule\n";
    }
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return QString();
    file.close();
    const QByteArray project =
        QStringLiteral("project_name=big\nproject_directory=%1\nbackup_directory=%1/Backup\n"
                       "project_full_path=%1/big.zkprj\ncreation_date=12/17/26\n"
                       "creation_time=2:00:00 AM UTC\nlast_change_date=12/17/26\n"
                       "last_change_time=2:00:00 AM UTC\nsubdir_file={hdl, %2, work, active}\n"
                       "subdir_top={hdl, %2, m0}\nsynthesis_tool=yosys\nflow=LIB\ntop_changed=0\n"
                       "chip=K1C100\npvt=typ_V1.2_T25\nuser_synthesis_script_used=0\n")
            .arg(folder, source)
            .toUtf8();
    QFile projectFile(folder + QStringLiteral("/big.zkprj"));
    if (!projectFile.open(QIODevice::WriteOnly) || projectFile.write(project) != project.size())
        return QString();
    return projectFile.fileName();
}

// The same with `chain` for Shape::Chain, else Shape::Separate.
inline QString generateProject(const QString& folder, int files, bool chain)
{
    return generateProject(folder, files, chain ? Shape::Chain : Shape::Separate);
}

// The demo installation with the project model installed.
inline std::unique_ptr<ProgramData> demoInstallation()
{
    const QString demo = QStringLiteral(TERRANT_SOURCE_DIR "/demo");
    auto data = std::make_unique<ProgramData>(demo + QStringLiteral("/bin"));
    data->readConfiguration(demo + QStringLiteral("/configs/config.ini"));
    ProjectData::install(data.get());
    return data;
}

} // namespace bench
