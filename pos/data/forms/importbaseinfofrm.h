#pragma once

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

namespace posdata {

// Picks the directory an import reads: a volume (mounted drive) and a folder on it.
class TImportBaseInfoFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TImportBaseInfoFrm(QWidget *parent = nullptr);

    // The directory list's current directory.
    QString directory() const;
    void setDirectory(const QString &path);

    QLabel *Label1;
    QComboBox *DriveComboBox1;
    QTreeView *OutDLB;
    QPushButton *btnPrev;
    QPushButton *btnCancel;

private slots:
    void driveChanged(int index);

private:
    QFileSystemModel *m_model;
};

} // namespace posdata
