// The constraint file reader: any input is cut into entries that together
// are the input byte for byte, every record reads back from its own line,
// and writing is a fixed point after one round trip.
#include "constraints/SdcDocument.h"
#include "constraints/SdcScanner.h"
#include "FuzzSupport.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::enterScratch(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    SdcDocument document;
    document.parse(bytes);
    if (document.sourceBytes() != bytes)
        std::abort();
    for (int k = 0; k < sdcCommandCount; ++k) {
        const SdcCommand command = sdcCommandAt(k);
        for (int row = 0; row < document.rowCount(command); ++row) {
            const SdcRecord* record = document.record(command, row);
            if (!record)
                continue;
            const std::unique_ptr<SdcRecord> again = SdcRecord::parse(SdcScanner::split(record->command()));
            if (!again || again->kind() != command || again->command() != record->command())
                std::abort();
        }
    }
    const QByteArray written = document.toBytes();
    SdcDocument second;
    second.parse(written);
    if (second.toBytes() != written)
        std::abort();
    return 0;
}
