#pragma once

#include <QFileSystemModel>
#include <QMap>
#include <QVariant>

// The project folder as a file-system tree, with column titles set from the
// UI texts and none of the base model's own header texts or icons.
class FileSystemModel : public QFileSystemModel
{
    Q_OBJECT

public:
    using QFileSystemModel::QFileSystemModel;

    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QMap<int, QVariant> headers;
};
