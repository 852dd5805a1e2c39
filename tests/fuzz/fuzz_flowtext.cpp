// Text the design flow reads: a synthesis-script template (filled with
// values that need quoting) and tool output lines (turned into messages).
// Any input ends in a script or a clear error, and every line in a message
// that keeps its text and points at an existing file or nowhere.
#include "FuzzSupport.h"

#include "flow/ScSynthesisScriptGenerator.h"
#include "flow/ToolMessageParser.h"

#include <QFileInfo>
#include <QString>

#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::enterScratch(argc, argv);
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
    } catch (const std::runtime_error&) {
        std::abort();   // the values above are all writable
    }

    const QString dir = QString::fromStdString(fuzz::scratchDir());
    const ToolMessageParser parser(dir, dir);
    for (const QString& line : text.split('\n')) {
        const LinterMessage msg = parser.parse(line);
        if (msg.message != line || msg.line < -1 || msg.pos < -1)
            std::abort();
        if (!msg.path.isEmpty() && !QFileInfo(msg.path).isFile())
            std::abort();
        if (msg.path.isEmpty() && (msg.line != -1 || msg.pos != -1))
            std::abort();
    }
    return 0;
}
