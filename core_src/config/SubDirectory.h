#pragma once

#include <QString>
#include <QStringList>

class SubDirectoryData;

// Stand-in for a project source folder: its kind and its file list, which is
// all that configuration references read. The project model replaces this
// file with the full folder class.
class SubDirectory
{
public:
    explicit SubDirectory(SubDirectoryData* data) : _data(data) {}
    virtual ~SubDirectory() = default;

    SubDirectoryData* data() const { return _data; }
    QStringList files() const { return _files; }

    SubDirectoryData* _data = nullptr;
    QStringList _files;
};
