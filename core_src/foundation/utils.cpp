/*
 * Helpers without lasting state, for paths, strings and the texts of enumerations. The path
 * functions look programs and folders up in PATH, list files without running into link loops, and
 * compare locations both as written and with links resolved. The string functions quote, unquote
 * and split text and turn sized literals into binary digits. Failure is mostly told by an empty
 * string, so callers have to test for it; isFileAccessible returns a code instead.
 */
#include "foundation/utils.h"

#include "foundation/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Both slashes count as separators on every platform, so a name holding either one is treated as a
// path and not as a bare name.
const QRegularExpression& separatorRx()
{
    static const QRegularExpression rx(QStringLiteral("[\\\\/]"));
    return rx;
}

QStringList searchPathFolders()
{
    const QString path = QString::fromUtf8(qgetenv("PATH").constData());
    if (path.isEmpty())
        return QStringList();
    // An empty entry in PATH, which a shell reads as the current folder, is dropped and not
    // searched.
    return path.split(QDir::listSeparator(), Qt::SkipEmptyParts);
}

bool isExecutableFile(const QFileInfo& info)
{
    // The isFile test is needed because folders usually carry the execute permission as well.
    return info.exists() && info.isFile() && info.isExecutable();
}

// The names a program may have on disk: itself, and on Windows with ".exe".
QStringList executableNames(const QString& name)
{
#ifdef Q_OS_WIN
    return QStringList{name, name + QStringLiteral(".exe")};
#else
    return QStringList{name};
#endif
}

// `ancestors` holds the canonical paths of the folders between the start and the present one, not
// of all folders seen. Only a real loop is cut; a folder reached by two separate links is listed
// under both. When recursing, a folder is replaced by its contents; otherwise its own path goes
// into `out`.
void collectFiles(const QDir& dir, bool recursively, QSet<QString>& ancestors, QStringList& out)
{
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && recursively) {
            // A link back to a folder being listed would never end.
            const QString canonical = entry.canonicalFilePath();
            if (canonical.isEmpty() || ancestors.contains(canonical))
                continue;
            ancestors.insert(canonical);
            collectFiles(QDir(entry.filePath()), recursively, ancestors, out);
            // Removed again on the way back, so that a sibling link to the same folder is still
            // followed.
            ancestors.remove(canonical);
        } else {
            out.append(entry.filePath());
        }
    }
}
}

// ---- Paths and files ------------------------------------------------------

QString absolutePath(QString path, QString additionalPath)
{
    if (path.isEmpty())
        return path;
    // A relative path is joined to `additionalPath` and cleaned: "a/../b" with "/x" gives "/x/b".
    // Whether the result exists is not tested.
    if (QFileInfo(path).isRelative())
        return QDir::cleanPath(QDir(additionalPath).absoluteFilePath(path));
    const QString cleaned = QDir::cleanPath(path);
    if (QFileInfo::exists(cleaned))
        return cleaned;
    // An absolute path that does not exist comes back as written, not cleaned: absoluteFilePath
    // returns an absolute argument as it is, so `additionalPath` plays no part.
    return QDir(additionalPath).absoluteFilePath(path);
}

// A name with a separator is tested where it points and not looked up in PATH; a bare name is
// looked up only in PATH, not in the current folder. The first match in PATH order wins.
QString checkExecPath(QString path)
{
    if (path.isEmpty())
        return QString();

    if (path.contains(separatorRx())) {
        for (const QString& candidate : executableNames(path)) {
            if (isExecutableFile(QFileInfo(candidate)))
                return candidate;
        }
        return QString();
    }

    const QStringList names = executableNames(path);
    for (const QString& folder : searchPathFolders()) {
        const QFileInfo folderInfo(folder);
        if (folderInfo.isDir()) {
            for (const QString& name : names) {
                // A direct test instead of listing the folder: same answer,
                // far less work.
                const QFileInfo candidate(QDir(folder), name);
                if (isExecutableFile(candidate))
                    return candidate.absoluteFilePath();
            }
        } else if (isExecutableFile(folderInfo) && names.contains(folderInfo.fileName())) {
            // An entry of PATH may itself be a program file; it counts when its file name is the
            // one sought.
            return folderInfo.absoluteFilePath();
        }
    }
    return QString();
}

// The alternatives are tried in order, each only while nothing has been found, and by the same
// rules: a bare name among them is looked up in PATH too.
QString checkExecPath(QString sourcePath, QString alternativePath, QString alternativePath2)
{
    QString result = checkExecPath(sourcePath);
    if (result.isEmpty() && !alternativePath.isEmpty())
        result = checkExecPath(alternativePath);
    if (result.isEmpty() && !alternativePath2.isEmpty())
        result = checkExecPath(alternativePath2);
    return result;
}

// The same distinction as in checkExecPath: a path with a separator comes back unchanged if it is
// a folder, while a bare name is sought as a subfolder of the PATH folders and comes back
// absolute.
QString checkDirPath(QString path)
{
    if (path.isEmpty())
        return QString();
    if (path.contains(separatorRx()))
        return QFileInfo(path).isDir() ? path : QString();
    for (const QString& folder : searchPathFolders()) {
        if (!QFileInfo(folder).isDir())
            continue;
        const QFileInfo candidate(QDir(folder), path);
        if (candidate.isDir())
            return candidate.absoluteFilePath();
    }
    return QString();
}

QString beautifyPath(const QString& path)
{
    static const QRegularExpression separators(QStringLiteral("[\\\\/]+"));
    QString result = path;
    result.replace(separators, QStringLiteral("/"));
    // Runs of separators have become one slash by now, so one cut is enough: "a\\b//c//" ends as
    // "a/b/c".
    if (result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

QStringList getFiles(QDir dir, bool recursively)
{
    QStringList out;
    QSet<QString> ancestors;
    const QString canonical = dir.canonicalPath();
    // The start folder counts as an ancestor too, so that a link back to it is not followed.
    if (!canonical.isEmpty())
        ancestors.insert(canonical);
    collectFiles(dir, recursively, ancestors, out);
    return out;
}

// Returns 0 for a regular file that can be read, 1 for an empty name, 2 when nothing is found
// there and 3 when something is there but is no regular file or cannot be read.
int isFileAccessible(QString file)
{
    if (file.isEmpty())
        return 1;
    if (file.startsWith(QLatin1Char(':'))) {
        // A Qt resource.
        QFile f;
        QString reason;
        // stat knows nothing of paths inside Qt resources, so here the file is opened as the test.
        return !QFile::exists(file) ? 2 : openRegularFile(f, file, &reason) ? 0 : 3;
    }
    struct stat info;
    const QByteArray name = QFile::encodeName(file);
    // Follows links, so a dangling one gives 2, and so does any other failure of stat, such as a
    // folder on the way that may not be searched.
    if (::stat(name.constData(), &info) != 0)
        return 2;
    // Nothing is opened: a FIFO would wait for a writer. The check is the
    // open's own (effective and file-system ids).
    if (!S_ISREG(info.st_mode) || ::faccessat(AT_FDCWD, name.constData(), R_OK, AT_EACCESS) != 0)
        return 3;
    return 0;
}

namespace {

bool strictlyBelow(const QString& path, const QString& root)
{
    if (path.isEmpty() || root.isEmpty())
        return false;
    // The closing slash keeps "/a/bc" from counting as below "/a/b"; a root of "/" already has it.
    // The length test below rules out the root itself.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(prefix) && path.size() > prefix.size();
}

// `path` (absolute, clean) with the links of its longest existing part
// resolved; the rest is appended as written.
QString resolvedPath(const QString& path)
{
    QString existing = path;
    QString rest;
    // Moves missing parts from the end into `rest`. With "/r/l" a link to "/t" and nothing below
    // it, "/r/l/new/x" leaves "/r/l" and "/new/x", which gives "/t/new/x". The link test stops the
    // loop at a dangling link, for which exists() is false.
    while (!existing.isEmpty() && !QFileInfo(existing).exists() && !QFileInfo(existing).isSymLink()) {
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        // Nothing along the path exists, so there is no link to resolve.
        if (slash <= 0)
            return path;
        rest = existing.mid(slash) + rest;
        existing.truncate(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    // A dangling link leads nowhere known: it counts as outside.
    return canonical.isEmpty() ? QString() : canonical + rest;
}

} // namespace

// Tests twice: first the cleaned text, which turns away "../x", then the path with its links
// resolved, which turns away a link inside the root that leads out of it. The root itself is not
// inside.
bool pathIsStrictlyInside(const QString& path, const QString& root)
{
    const QString cleanRoot = QDir::cleanPath(QDir(root).absolutePath());
    // A relative `path` is taken from the root, not from the current folder; an absolute one stays
    // as it is.
    const QString cleanPath = QDir::cleanPath(QDir(cleanRoot).absoluteFilePath(path));
    if (!strictlyBelow(cleanPath, cleanRoot))
        return false;
    const QString canonicalRoot = QFileInfo(cleanRoot).canonicalFilePath();
    // The root is resolved as well, since otherwise a root reached through a link would never
    // match. An empty result of resolvedPath fails the test.
    return strictlyBelow(resolvedPath(cleanPath), canonicalRoot.isEmpty() ? cleanRoot : canonicalRoot);
}

bool sameLocation(const QString& a, const QString& b)
{
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    // Links can be seen through only when both exist; if either is missing, the cleaned absolute
    // texts are compared.
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

// Different links to one existing file give the same text. For a missing file the cleaned absolute
// path stands in, so the result can change once the file exists.
QString fileIdentity(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.exists() ? info.canonicalFilePath() : QString();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString unreadableFilesDetails(const QStringList& files)
{
    QString details;
    for (const QString& file : files) {
        // Every code but 0 is listed, so an empty entry gives a block as well, with both its parts
        // empty.
        if (isFileAccessible(file) == 0)
            continue;
        const QStringList pieces = file.split(separatorRx(), Qt::SkipEmptyParts);
        const QString name = pieces.isEmpty() ? QString() : pieces.last();
        details += QStringLiteral("%1:\n%2\n\n").arg(name, file);
    }
    return details;
}

// ---- Strings --------------------------------------------------------------

QString quotedText(const QString& text)
{
    // Line ends are escaped along with quotes and backslashes, so the result stays on one line and
    // unquotedText can restore the text exactly.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            quoted += QLatin1Char('\\') + QString(c);
        else if (c == QLatin1Char('\n'))
            quoted += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            quoted += QLatin1String("\\r");
        else
            quoted += c;
    }
    return quoted + QLatin1Char('"');
}

// `at` is the index of the opening quote, which is skipped without a check. `end` receives the
// index after the closing quote, or -1 when there is none; the value then holds what was read up
// to the end.
QString unquotedText(const QString& text, int at, int* end)
{
    QString value;
    for (int i = at + 1; i < text.size(); ++i) {
        QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            *end = i + 1;
            return value;
        }
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            // Any escaped character but n and r stands for itself, so \" does not close the text.
            // A backslash at the very end has nothing to escape and is kept.
            c = text.at(++i);
            if (c == QLatin1Char('n'))
                c = QLatin1Char('\n');
            else if (c == QLatin1Char('r'))
                c = QLatin1Char('\r');
        }
        value += c;
    }
    *end = -1;
    return value;
}

// Splits at white space outside quotes; `forUser` drops the quotes, otherwise they stay on the
// argument. A quote also starts a new argument inside a word: a"b c"d gives a, then b c, then d. A
// backslash does not escape a quote.
QStringList splitCallString(const QString& str, bool forUser)
{
    QStringList args;
    QString current;
    auto flush = [&] {
        // Repeated blanks add nothing, and with `forUser` an empty pair of quotes vanishes as
        // well; without it the pair stays as an argument of two quotes.
        if (!current.isEmpty())
            args.append(current);
        current.clear();
    };
    const QChar quote = QLatin1Char('"');
    for (int i = 0; i < str.size(); ++i) {
        const QChar c = str.at(i);
        if (c.isSpace()) {
            flush();
        } else if (c == quote) {
            flush();
            const int close = str.indexOf(quote, i + 1);
            if (close < 0) {
                // Without a closing quote the rest of the text, blanks included, becomes the last
                // argument.
                current = forUser ? str.mid(i + 1) : str.mid(i);
                break;
            }
            current = forUser ? str.mid(i + 1, close - i - 1) : str.mid(i, close - i + 1);
            flush();
            i = close;
        } else {
            current.append(c);
        }
    }
    flush();
    return args;
}

bool stringIsNumber(QString str)
{
    bool ok = false;
    // Reads by the C locale whatever the user's: "1.5" and "1e3" are numbers, "1,5" and an empty
    // text are not.
    str.toDouble(&ok);
    return ok;
}

bool charIsWord(const QChar& c)
{
    const ushort u = c.unicode();
    if (u <= 0x7F) {
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
    }
    // Beyond ASCII only upper and lower case letters and numbers count; letters without case, such
    // as CJK ideographs, do not.
    switch (c.category()) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

namespace {
// Base-2 digits of a decimal digit string of any length, without leading zeros.
// The number is held in limbs of nine decimal digits and divided by 2^32
// per pass, so a long literal costs passes of 32 bits, not of one.
QString decimalToBinary(const QString& digits)
{
    constexpr quint32 limbBase = 1000000000;
    QVector<quint32> limbs; // most significant first
    // The first limb takes the odd digits, so that all others hold exactly nine: 11 digits become
    // limbs of 2 and 9.
    const int head = digits.size() % 9;
    for (int at = 0; at < digits.size();) {
        const int length = at == 0 && head ? head : 9;
        quint32 limb = 0;
        for (int i = at; i < at + length; ++i)
            limb = limb * 10 + quint32(digits.at(i).digitValue());
        limbs << limb;
        at += length;
    }
    QString reversed; // least significant bit first
    int first = 0;    // first non-zero limb
    while (first < limbs.size()) {
        quint64 remainder = 0;
        for (int i = first; i < limbs.size(); ++i) {
            // The remainder stays below 2^32, so the value stays below 2^32 * 10^9 and fits 64
            // bits, and its quotient is again a limb below 10^9.
            const quint64 value = remainder * limbBase + limbs[i];
            limbs[i] = quint32(value >> 32);
            remainder = value & 0xFFFFFFFFu;
        }
        // Limbs that have become zero are left out of the next pass; the loop ends when the whole
        // quotient is zero.
        while (first < limbs.size() && limbs[first] == 0)
            ++first;
        // Each pass yields 32 bits, lowest first: 5 gives 1, 0, 1 and 29 zeros. Reversed, the
        // zeros lead and are cut, which leaves "101".
        for (int b = 0; b < 32; ++b)
            reversed.append(QChar('0' + int((remainder >> b) & 1)));
    }
    std::reverse(reversed.begin(), reversed.end());
    const int firstOne = reversed.indexOf(QLatin1Char('1'));
    return firstOne < 0 ? QString() : reversed.mid(firstOne);
}

// Base-2 digits of a hex or octal digit string of any length.
QString powerOfTwoToBinary(const QString& digits, int bitsPerDigit)
{
    QString bits;
    for (const QChar d : digits) {
        // Relies on the caller having checked the digits against their base. Leading zeros are
        // kept here: "1F" with 4 bits each gives "00011111".
        const int value = d.toLatin1() <= '9' ? d.toLatin1() - '0' : (d.toLower().toLatin1() - 'a' + 10);
        for (int b = bitsPerDigit - 1; b >= 0; --b)
            bits.append((value >> b) & 1 ? QLatin1Char('1') : QLatin1Char('0'));
    }
    return bits;
}
}

// Turns a sized literal into binary digits and its size into `bitsCount`: "8'h1F" gives "11111"
// and 8. The digits are not padded or cut to that size. A text of another form comes back
// unchanged and leaves `bitsCount` alone.
QString pinValueToIntStr(QString val, int& bitsCount)
{
    static const QRegularExpression sized(QStringLiteral("^[0-9]+'[bodhBODH][0-9A-Fa-f]+"));
    if (!sized.match(val).hasMatch())
        return val;

    const int apostrophe = val.indexOf(QLatin1Char('\''));
    bitsCount = val.left(apostrophe).toInt();
    const QChar base = val.at(apostrophe + 1);
    // Only decimal digits and the apostrophe stand before the base letter, so its first occurrence
    // is the right one even in "8'b1B", where it could be a hex digit too.
    const QString digits = val.mid(val.indexOf(base) + 1).trimmed();

    const char b = base.toLower().toLatin1();
    // Binary digits are returned as written, leading zeros included: "4'b0011" gives "0011", while
    // "4'h3" gives "11".
    if (b == 'b')
        return digits;

    static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]+$"));
    static const QRegularExpression octDigits(QStringLiteral("^[0-7]+$"));
    static const QRegularExpression decDigits(QStringLiteral("^[0-9]+$"));
    QString bits;
    if (b == 'h' && hexDigits.match(digits).hasMatch())
        bits = powerOfTwoToBinary(digits, 4);
    else if (b == 'o' && octDigits.match(digits).hasMatch())
        bits = powerOfTwoToBinary(digits, 3);
    else if (b == 'd' && decDigits.match(digits).hasMatch())
        bits = decimalToBinary(digits);

    const int firstOne = bits.indexOf(QLatin1Char('1'));
    // No "1" means the value zero or digits that do not belong to the base, as in "8'o9"; both
    // give "0".
    return firstOne < 0 ? QStringLiteral("0") : bits.mid(firstOne);
}

// Returns the matches of `rx` and nothing else, so the expression has to match the pieces as well
// as the delimiters: "[+]|[^+]+" splits "a+b" into "a", "+" and "b". Text that it does not match
// is lost.
QStringList splitAndKeepDelimiters(QString source, QRegularExpression rx, bool removeEmpty)
{
    QStringList out;
    QRegularExpressionMatchIterator it = rx.globalMatch(source);
    while (it.hasNext()) {
        const QString piece = it.next().captured(0);
        if (removeEmpty && piece.isEmpty())
            continue;
        out.append(piece);
    }
    return out;
}

// ---- Enumeration texts ----------------------------------------------------

QString FlowToString(FlowType flow)
{
    switch (flow) {
    case LUT: return QStringLiteral("LUT");
    case LIB: return QStringLiteral("LIB");
    default: return QString();
    }
}

// The match is exact, case included; any other text, the empty one too, gives NONE_FLOW_TYPE.
FlowType FlowFromString(const QString& flow)
{
    if (flow == QLatin1String("LUT"))
        return LUT;
    if (flow == QLatin1String("LIB"))
        return LIB;
    return NONE_FLOW_TYPE;
}

// CELL_NONE has a text of its own, "NONE"; a value not listed gives an empty string.
QString cellTypeToString(CellType type)
{
    switch (type) {
    case CELL_NONE: return QStringLiteral("NONE");
    case CELL_LE: return QStringLiteral("LE");
    case CELL_IO: return QStringLiteral("IO");
    case CELL_MACRO: return QStringLiteral("MACRO");
    case CELL_IP: return QStringLiteral("IP");
    case CELL_SOFT_IP_COMPONENT: return QStringLiteral("SOFT_IP_COMPONENT");
    default: return QString();
    }
}

QString portTypeToString(PortType ioType)
{
    switch (ioType) {
    case INPUT_PORT: return QStringLiteral("Input");
    case OUTPUT_PORT: return QStringLiteral("Output");
    case INOUT_PORT: return QStringLiteral("Inout");
    // Here a value not listed gives "NONE", not an empty string as in cellTypeToString.
    default: return QStringLiteral("NONE");
    }
}

QString toolTypeToString(ToolType type)
{
    switch (type) {
    case SynthesisTool: return QStringLiteral("Synthesis");
    case QUILDA: return QStringLiteral("Quilda");
    case TESMOR: return QStringLiteral("Tesmor");
    // The text differs from the enumerator's name, so the one cannot be derived from the other.
    case IVerilog: return QStringLiteral("Icarus");
    case VVP: return QStringLiteral("VVP");
    default: return QString();
    }
}

QString pocessErrorEnumToString(QProcess::ProcessError value)
{
    switch (value) {
    case QProcess::FailedToStart: return QStringLiteral("Failed to start");
    case QProcess::Crashed: return QStringLiteral("Crashed");
    case QProcess::Timedout: return QStringLiteral("Timed out");
    case QProcess::ReadError: return QStringLiteral("Read error");
    case QProcess::WriteError: return QStringLiteral("Write error");
    case QProcess::UnknownError: return QStringLiteral("Unknown error");
    // Reached only by a number outside Qt's enumeration.
    default: return QStringLiteral("None QProcess error enum");
    }
}
