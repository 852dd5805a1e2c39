// Text the design flow reads: a synthesis-script template (filled with
// values that need quoting) and tool output lines (turned into messages, in
// the console's form and in a checker's "file:line:col:" form). Any input
// ends in a script or a clear error, and every line in a message that keeps
// its text and points at an existing file or nowhere. The project folder
// and the program folder hold the files that the seeds' messages name.
#include "FuzzSupport.h"

#include "flow/ScSynthesisScriptGenerator.h"
#include "flow/ToolMessageParser.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <stdexcept>
#include <string>

namespace {

QString projectDir;
QString programDir;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::enterScratch(argc, argv);
    projectDir = QString::fromStdString(fuzz::scratchPath("project"));
    programDir = QString::fromStdString(fuzz::scratchPath("bin"));
    for (const QString& file : {projectDir + "/top.v", projectDir + "/bad.v", projectDir + "/bad.vhd",
                                projectDir + "/a.v", projectDir + "/top.sv", projectDir + "/src/cnt.v",
                                projectDir + "/my file.v", programDir + "/lib.v"}) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        fuzz::writeFile(file.toStdString(), "module m; endmodule\n");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));

    SynthesisScriptInputs in;
    in.flow = LUT;
    in.coreName = "k1";
    in.verilog = QStringList{"/p/a b.v", "/p/$x[1].v"};
    in.top = "top";
    in.outFile = "/p/top.y.v";
    in.allLibertysDirs = QStringList{"/l", ""};
    in.libraries = {{"work", {{"work", {"/p/a.vhd"}}}, "top"}};
    try {
        const QString script = ScriptTemplateFiller(in, {"clk"}).fill(text);
        // Inserted values stand in the line as private-use markers until
        // the line is done; none may be left over.
        if (!text.contains(QChar(0xE000)) && script.contains(QChar(0xE000)))
            std::abort();
    } catch (const std::runtime_error& error) {
        // The values above are all writable, but not all of them inside a
        // word, where quotes would group nothing.
        if (std::string(error.what()).find("inside a word it cannot be quoted") == std::string::npos)
            std::abort();
    }

    const ToolMessageParser parser(projectDir, programDir);
    const auto located = [](const LinterMessage& msg) {
        if (!msg.path.isEmpty() && (!QFileInfo(msg.path).isFile() || QFileInfo(msg.path).fileName() != msg.file))
            std::abort();
        if (msg.path.isEmpty() && (msg.line != -1 || msg.pos != -1 || !msg.file.isEmpty()))
            std::abort();
    };
    for (const QString& line : text.split('\n')) {
        const LinterMessage msg = parser.parse(line);
        if (msg.message != line || msg.line < -1 || msg.pos < -1)
            std::abort();
        located(msg);
        // A checker's form: the text is a piece of the line.
        for (const bool toError : {false, true}) {
            const LinterMessage fields = parser.parseFields(line, toError);
            located(fields);
            if (!line.contains(fields.message) || (fields.path.isEmpty() && !fields.message.isEmpty()))
                std::abort();
        }
    }
    return 0;
}
