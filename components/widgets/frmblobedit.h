#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPlainTextEdit;
class QToolBar;

namespace platform {
class DataSource;
class FieldDataLink;
} // namespace platform

namespace widgets {

// A small tool window that edits a memo field as text or a graphic field as a picture, with
// open, save, cut, copy and paste. The opener binds one of the two and shows it modally;
// the field is written when the user presses OK (the opener posts or cancels the dataset).
class TfrmBlobEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBlobEdit(QWidget *parent = nullptr);
    ~TfrmBlobEdit() override;

    void bindMemo(platform::DataSource *source, const QString &fieldName);
    void bindGraphic(platform::DataSource *source, const QString &fieldName);
    bool memoShowing() const;

    QPlainTextEdit *dbmMemo() const { return m_memo; }
    QLabel *dbiGraphic() const { return m_graphic; }
    QImage picture() const;
    void setPicture(const QImage &image);
    QAction *action(const QString &name) const;

    // Chooses the file to open or save (filter and proposed path as the dialogs get them);
    // an empty result cancels. Tests replace it; by default it runs the file dialogs.
    std::function<QString(bool save, const QString &filter, const QString &proposed)> OnChooseFile;

    // Load or save the memo's text or the picture; a file that cannot be read or written
    // raises platform::Exception and leaves the editor as it was.
    void loadFromFile(const QString &path);
    void saveToFile(const QString &path) const;

    void CheckClipboard();
    void tbtnOkClick();
    void tbtnCancelClick();
    void tbtnOpenClick();
    void tbtnSaveClick();
    void tbtnCutClick();
    void tbtnCopyClick();
    void tbtnPasteClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void bind(platform::DataSource *source, const QString &fieldName, bool memo);
    void showField();
    void userChanged();
    void writeField();
    QString textFilter() const;
    QString bitmapFilter() const;

    std::unique_ptr<platform::FieldDataLink> m_link;
    QToolBar *m_toolBar = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QLabel *m_graphic = nullptr;
    QImage m_picture;
    bool m_memoMode = false;
    bool m_loading = false;
};

} // namespace widgets
