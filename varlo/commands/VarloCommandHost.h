#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstring>

// What Varlo's Tcl commands call: the main window, or a test's stand-in.
// The chip operations return 0 on success, else the code the command
// reports. The circuit operations receive the words after the command name
// (decoded from UTF-8, Tcl's own encoding); they report their own problems,
// none of which ends the command with an error.
class VarloCommandHost
{
public:
    virtual ~VarloCommandHost() = default;

    virtual void messageToConsole(const QString& text) = 0;
    virtual void clearConsole(bool displayCommandPrompt) = 0;

    virtual int setChipParameter(const QString& name, const QString& value) = 0;
    virtual int addChipBox(const QString& type, int o1, int o2, int o3, int o4) = 0;
    virtual int placeLogicCell(const QString& name, int x, int y, int orientation, int column, int row,
                               const QString& type) = 0;
    virtual int placeIoCell(const QString& name, int x, int y, int orientation, int column, int row,
                            const QString& type) = 0;
    virtual int placeMacroCell(const QString& name, int x, int y, int orientation, int column, int row,
                               const QString& type, bool internal) = 0;

    // zk_inst and zk_ip.
    virtual void addInstance(bool ip, const QStringList& words) { Q_UNUSED(ip) Q_UNUSED(words) }
    // zk_lib_cell and zk_lib_ip.
    virtual void setInstanceLibrary(bool ip, const QStringList& words) { Q_UNUSED(ip) Q_UNUSED(words) }
    // zk_map_inst.
    virtual void mapInstToCellByName(const QString& instance, const QString& cell)
    {
        Q_UNUSED(instance) Q_UNUSED(cell)
    }

    // Tcl's exit (registerVarloExit): true when the program ends with
    // `code` (at once, or when the host's event loop ends: the interpreter
    // refuses every command meanwhile, ExitRefusal.h); false when the host
    // keeps it running (its user kept work that would be lost, or, by
    // default, a host that ends nothing).
    virtual bool endProgram(int code)
    {
        Q_UNUSED(code)
        return false;
    }

    // A cell command's type word, decoded from UTF-8: the previous type's
    // text is shared while the bytes repeat (a chip file's cells come in
    // runs of one type).
    QString cellType(const char* bytes, int length)
    {
        if (length != lastTypeBytes.size() || std::memcmp(bytes, lastTypeBytes.constData(), size_t(length)) != 0) {
            lastTypeBytes = QByteArray(bytes, length);
            lastType = QString::fromUtf8(bytes, length);
        }
        return lastType;
    }

private:
    QByteArray lastTypeBytes;
    QString lastType;
};
