// sdc_roundtrip IN OUT: reads a constraint file through the document model
// and writes it back through the same writer. Exit status 0 on success,
// 1 with a message on stderr when either file fails.
#include "constraints/SdcDocument.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: sdc_roundtrip IN OUT\n");
        return 1;
    }
    const QString in = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    SdcDocument document;
    QString error;
    if (!document.readFile(in, &error)) {
        std::fprintf(stderr, "sdc_roundtrip: cannot read %s: %s\n", argv[1], error.toLocal8Bit().constData());
        return 1;
    }
    if (!document.writeFile(out, &error)) {
        std::fprintf(stderr, "sdc_roundtrip: cannot write %s: %s\n", argv[2], error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
