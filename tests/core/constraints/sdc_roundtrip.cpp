// sdc_roundtrip [-recompose] IN OUT: reads a constraint file through the
// document model and writes it back: as the SDC editor saves it (records
// nobody changed as read), or with -recompose every record in its written
// form. Exit status 0 on success, 1 with a message on stderr when either
// file fails.
#include "constraints/SdcDocument.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const bool recompose = argc == 4 && std::strcmp(argv[1], "-recompose") == 0;
    if (argc != (recompose ? 4 : 3)) {
        std::fprintf(stderr, "usage: sdc_roundtrip [-recompose] IN OUT\n");
        return 1;
    }
    const char* inArg = argv[argc - 2];
    const char* outArg = argv[argc - 1];
    SdcDocument document;
    QString error;
    if (!document.readFile(QString::fromLocal8Bit(inArg), &error)) {
        std::fprintf(stderr, "sdc_roundtrip: cannot read %s: %s\n", inArg, error.toLocal8Bit().constData());
        return 1;
    }
    const QByteArray bytes = document.toBytes(recompose ? SdcDocument::Form::Recomposed : SdcDocument::Form::AsRead);
    QFile out(QString::fromLocal8Bit(outArg));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush()) {
        std::fprintf(stderr, "sdc_roundtrip: cannot write %s: %s\n", outArg, out.errorString().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
