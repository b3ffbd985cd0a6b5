/*
 * Lets the user choose a directory in two stages: the combo box sets the root of the tree, and the
 * tree picks a folder below it. Choosing another volume clears the picked folder, so directory()
 * answers with the volume's own path until a folder is picked. The dialog hands over nothing
 * itself; the caller asks directory() after it closes.
 */
#include "pos/data/forms/importbaseinfofrm.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

namespace posdata {

TImportBaseInfoFrm::TImportBaseInfoFrm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("导入目录"));
    Label1 = new QLabel(QStringLiteral("导入目录："), this);
    DriveComboBox1 = new QComboBox(this);
    // Removable devices are mounted volumes here; the home directory comes first.
    DriveComboBox1->addItem(QDir::homePath(), QDir::homePath());
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady())
            DriveComboBox1->addItem(volume.rootPath(), volume.rootPath());
    }
    m_model = new QFileSystemModel(this);
    // Files are filtered out, so the tree can offer nothing but directories.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    OutDLB = new QTreeView(this);
    OutDLB->setModel(m_model);
    // Column 0 holds the name; the file model's other columns are not needed to pick a folder.
    for (int column = 1; column < m_model->columnCount(); ++column)
        OutDLB->hideColumn(column);
    OutDLB->setHeaderHidden(true);
    btnPrev = new QPushButton(QStringLiteral("↑导入"), this);
    btnCancel = new QPushButton(QStringLiteral("退出"), this);
    btnCancel->setToolTip(QStringLiteral("快捷键 Esc"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPrev);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(DriveComboBox1);
    layout->addWidget(OutDLB, 1);
    layout->addLayout(buttons);
    resize(360, 420);

    connect(btnPrev, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(DriveComboBox1, &QComboBox::currentIndexChanged, this, &TImportBaseInfoFrm::driveChanged);
    // The first addItem made index 0 current before the signal was connected, so the tree's root
    // has to be set by hand once.
    driveChanged(DriveComboBox1->currentIndex());
}

QString TImportBaseInfoFrm::directory() const
{
    const QModelIndex current = OutDLB->currentIndex();
    if (current.isValid())
        return m_model->filePath(current);
    return DriveComboBox1->currentData().toString();
}

void TImportBaseInfoFrm::setDirectory(const QString &path)
{
    // A path the model cannot find gives an invalid index, and the present choice stays.
    const QModelIndex index = m_model->index(path);
    if (index.isValid()) {
        OutDLB->setCurrentIndex(index);
        OutDLB->scrollTo(index);
    }
}

void TImportBaseInfoFrm::driveChanged(int index)
{
    const QString root = DriveComboBox1->itemData(index).toString();
    // An index of -1 has no data and gives an empty string; the tree then keeps its root.
    if (root.isEmpty())
        return;
    m_model->setRootPath(root);
    OutDLB->setRootIndex(m_model->index(root));
    // Without this, directory() would go on returning the folder picked on the previous volume.
    OutDLB->setCurrentIndex(QModelIndex());
}

} // namespace posdata
