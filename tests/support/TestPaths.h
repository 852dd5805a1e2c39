#pragma once
// Where the sources and the build are. Every test program includes this
// first (-include) and links one small generated file that holds the two
// folders, so the tests' own objects do not depend on where the checkout
// stands and a build in another folder reuses them from the compiler cache.
#include <string>

const char* terrantSourceDir();
const char* terrantBinaryDir();
// `relative` below the build folder, kept for the program's life.
const char* terrantBuildFile(const char* relative);

#define TERRANT_SOURCE_DIR terrantSourceDir()
#define TERRANT_BINARY_DIR terrantBinaryDir()

#ifdef TEST_DATA_REL
// The test's own source folder (TEST_DATA_REL is relative to the sources).
static inline const char* terrantTestDataDir()
{
    static const std::string dir = std::string(terrantSourceDir()) + "/" TEST_DATA_REL;
    return dir.c_str();
}
#define TEST_DATA_DIR terrantTestDataDir()
#endif

#ifdef QT_CORE_LIB
#include <QString>
// `rest` (beginning with "/") below the sources, the build, the test's folder.
inline QString sourcePath(const char* rest)
{
    return QString::fromUtf8(terrantSourceDir()) + QString::fromUtf8(rest);
}
inline QString buildPath(const char* rest)
{
    return QString::fromUtf8(terrantBinaryDir()) + QString::fromUtf8(rest);
}
#ifdef TEST_DATA_REL
static inline QString testDataPath(const char* rest)
{
    return QString::fromUtf8(TEST_DATA_DIR) + QString::fromUtf8(rest);
}
#endif
#endif
