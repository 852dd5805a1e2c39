/*
 * Orders a library's records by file name; records with equal names keep their order.
 */
#include "sources/HdlLibrary.h"

#include "hdl/HDLFileData.h"

#include <algorithm>

void HdlLibrary::sortByName()
{
    std::stable_sort(fileDatas.begin(), fileDatas.end(),
                     [](const HDLFileData* a, const HDLFileData* b) { return a->filename < b->filename; });
}
