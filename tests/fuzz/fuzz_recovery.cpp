// A recovery copy as the programs read one left behind: the input is the
// copy's file in a store folder of its own, listed (a copy or a refusal,
// never both, never a crash) and loaded. A copy read must hold the bytes
// after its header's content line, found apart from the reader; written
// back through the store, it must load again as it was read.
#include "FuzzSupport.h"

#include "recovery/RecoveryStore.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const char* const kName = "terrant-input.copy";

recovery::RecoveryStore& store()
{
    static recovery::RecoveryStore folder(QString::fromStdString(fuzz::scratchPath("recovery")));
    return folder;
}

bool same(const recovery::RecoveryCopy& a, const recovery::RecoveryCopy& b)
{
    return a.program == b.program && filesafety::ownerText(a.owner) == filesafety::ownerText(b.owner)
           && a.kind == b.kind && a.path == b.path && a.title == b.title && a.project == b.project
           && a.base == b.base && a.changed == b.changed && a.fields == b.fields && a.content == b.content;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::enterScratch(argc, argv);
    QString reason;
    if (!store().prepare(&reason))
        fail("the store folder cannot be made");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    fuzz::writeFile(store().pathOf(QString::fromLatin1(kName)).toStdString(), bytes.toStdString());

    QList<recovery::RecoveryStore::Refused> refused;
    const QList<recovery::RecoveryStore::Entry> listed = store().list(QString(), &refused);
    if (listed.size() + refused.size() != 1)
        fail("the input is neither one copy nor one refusal");

    recovery::RecoveryCopy copy;
    QString reason;
    const bool loaded = store().load(QString::fromLatin1(kName), &copy, &reason);
    if (loaded != (listed.size() == 1))
        fail("the listing and the load judge the input apart");
    if (std::getenv("FUZZ_VERBOSE"))
        std::fprintf(stderr, "%s\n", loaded ? "a copy" : qPrintable(QStringLiteral("refused: ") + reason));
    if (!loaded)
        return 0;
    if (listed.first().contentBytes != copy.content.size())
        fail("the listed size is not the content's");

    // The content is what follows the header's content line: values hold
    // no blank, so the first line that starts "content " is that line.
    const int line = bytes.indexOf("\ncontent ");
    const int start = line < 0 ? -1 : bytes.indexOf('\n', line + 1) + 1;
    if (start <= 0 || copy.content != bytes.mid(start) || !bytes.startsWith("terrant-recovery 1\n"))
        fail("the content read is not the bytes after the header");

    if (!store().write(QStringLiteral("terrant-written.copy"), copy, &reason))
        fail("a copy read cannot be written back");
    recovery::RecoveryCopy again;
    if (!store().load(QStringLiteral("terrant-written.copy"), &again, &reason) || !same(copy, again))
        fail("a copy written back does not read as it was read");
    store().remove(QStringLiteral("terrant-written.copy"));
    return 0;
}
