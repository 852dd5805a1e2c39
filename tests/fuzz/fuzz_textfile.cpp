// The code editor's reading of a text file's bytes: any input decodes to
// valid UTF-8, and input read without loss is written back unchanged (up to
// CR LF and a UTF-8 byte-order mark) in the codec it was read with.
#include "editor/TextFileCodec.h"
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
    const DecodedText decoded = decodeTextFile(bytes);
    if (!isValidUtf8(decoded.utf8))
        std::abort();
    if (decoded.lossless && decoded.codec == decoded.saveCodec) {
        QByteArray expected = bytes;
        if (expected.startsWith("\xef\xbb\xbf"))
            expected.remove(0, 3);
        expected.replace("\r\n", "\n");
        QByteArray codec = decoded.saveCodec;
        if (encodeTextFile(decoded.text(), codec) != expected || codec != decoded.saveCodec)
            std::abort();
    }
    return 0;
}
