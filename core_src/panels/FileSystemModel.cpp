/*
 * Keeps column titles in its own map and serves them only for horizontal display-role requests;
 * others get an empty QVariant.
 */
#include "panels/FileSystemModel.h"

bool FileSystemModel::setHeaderData(int section, Qt::Orientation, const QVariant& value, int)
{
    headers.insert(section, value);
    return true;
}

QVariant FileSystemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return headers.value(section);
    return QVariant();
}
