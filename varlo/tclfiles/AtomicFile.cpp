#include "AtomicFile.h"

#include "foundation/AtomicFileWriter.h"

bool writeFileAtomically(const QString& path, const QByteArray& content, QString* error)
{
    return AtomicFileWriter::save(path, content, error);
}
