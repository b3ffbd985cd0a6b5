/*
 * Edits one dataset field, either as text in a memo or as a picture in a label, through a field
 * data link. bind picks the mode and showField copies the field into the editor; a change by the
 * user goes through userChanged, which puts the dataset into edit mode and marks the link
 * modified. Nothing reaches the field until OK asks the link to update the record, for which
 * writeField is the handler. m_loading is shared by showField and userChanged and stops each from
 * setting off the other. Files and the clipboard feed the same path, so a loaded or pasted value
 * counts as an edit.
 */
#include "components/widgets/frmblobedit.h"

#include "platform/db/datalink.h"
#include "platform/db/datasource.h"
#include "platform/exception.h"
#include "platform/settings/paths.h"
#include "platform/text/gbk.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QStringDecoder>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

namespace widgets {

TfrmBlobEdit::TfrmBlobEdit(QWidget *parent)
    : QDialog(parent, Qt::Tool)
    , m_link(std::make_unique<platform::FieldDataLink>())
{
    setWindowTitle(QStringLiteral("Blob编辑器"));
    resize(201, 184);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(16, 16));
    layout->addWidget(m_toolBar);

    struct Button
    {
        const char *name;
        QStyle::StandardPixmap icon;
        const char *tip;
        void (TfrmBlobEdit::*handler)();
        bool separatorAfter;
    };
    // The object names are the keys that action() looks up, so renaming one here means changing
    // the lookups too, such as the one for tbtnPaste in CheckClipboard.
    const Button buttons[] = {
        { "tbtnOk", QStyle::SP_DialogOkButton, "OK", &TfrmBlobEdit::tbtnOkClick, false },
        { "tbtnCancel", QStyle::SP_DialogCancelButton, "Cancel", &TfrmBlobEdit::tbtnCancelClick, true },
        { "tbtnOpen", QStyle::SP_DialogOpenButton, "Open", &TfrmBlobEdit::tbtnOpenClick, false },
        { "tbtnSave", QStyle::SP_DialogSaveButton, "Save", &TfrmBlobEdit::tbtnSaveClick, true },
        { "tbtnCut", QStyle::SP_TrashIcon, "Cut", &TfrmBlobEdit::tbtnCutClick, false },
        { "tbtnCopy", QStyle::SP_FileIcon, "Copy", &TfrmBlobEdit::tbtnCopyClick, false },
        { "tbtnPaste", QStyle::SP_FileDialogContentsView, "Paste", &TfrmBlobEdit::tbtnPasteClick, false },
    };
    for (const Button &b : buttons) {
        QAction *a = m_toolBar->addAction(style()->standardIcon(b.icon), QString::fromLatin1(b.tip));
        a->setObjectName(QLatin1String(b.name));
        connect(a, &QAction::triggered, this, b.handler);
        if (b.separatorAfter)
            m_toolBar->addSeparator();
    }

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("dbmMemo"));
    // Memo and label share the same place in the layout; bind shows the one that fits the field
    // and hides the other.
    m_memo->hide();
    layout->addWidget(m_memo, 1);
    m_graphic = new QLabel(this);
    m_graphic->setObjectName(QStringLiteral("dbiGraphic"));
    m_graphic->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_graphic->setAutoFillBackground(true);
    m_graphic->setBackgroundRole(QPalette::Base);
    layout->addWidget(m_graphic, 1);

    // textChanged also fires when the program sets the text, so userChanged has to tell the two
    // apart by m_loading.
    connect(m_memo, &QPlainTextEdit::textChanged, this, [this] { userChanged(); });
    m_link->OnDataChange = [this](platform::FieldDataLink &) { showField(); };
    m_link->OnActiveChange = [this](platform::FieldDataLink &) { showField(); };
    m_link->OnUpdateData = [this](platform::FieldDataLink &) { writeField(); };
}

TfrmBlobEdit::~TfrmBlobEdit()
{
    // The link's callbacks hold this, so it is detached while the editor's members still exist.
    m_link->setDataSource(nullptr);
}

// Gives null for a name that is not in the button table.
QAction *TfrmBlobEdit::action(const QString &name) const
{
    return m_toolBar->findChild<QAction *>(name);
}

void TfrmBlobEdit::bind(platform::DataSource *source, const QString &fieldName, bool memo)
{
    // The mode is set before the link is touched, because showField, which the link's
    // notifications call, chooses the editor by it.
    m_memoMode = memo;
    m_memo->setVisible(memo);
    m_graphic->setVisible(!memo);
    m_link->setDataSource(source);
    m_link->setFieldName(fieldName);
    showField();
}

void TfrmBlobEdit::bindMemo(platform::DataSource *source, const QString &fieldName)
{
    bind(source, fieldName, true);
}

void TfrmBlobEdit::bindGraphic(platform::DataSource *source, const QString &fieldName)
{
    bind(source, fieldName, false);
}

bool TfrmBlobEdit::memoShowing() const
{
    return m_memoMode;
}

QImage TfrmBlobEdit::picture() const
{
    return m_picture;
}

void TfrmBlobEdit::setPicture(const QImage &image)
{
    m_picture = image;
    // A null image gives an empty pixmap, which clears the label.
    m_graphic->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

// Copies the field into the editor. The flag is raised around the copy because setPlainText fires
// textChanged, which would otherwise count as typing and start an edit. Without a field the editor
// is emptied.
void TfrmBlobEdit::showField()
{
    if (m_loading)
        return;
    m_loading = true;
    platform::Field *field = m_link->field();
    if (m_memoMode) {
        m_memo->setPlainText(field ? field->AsString() : QString());
    } else {
        QImage image;
        // A null field, or bytes that are no image, leaves image null and the label blank.
        if (field && !field->IsNull())
            image.loadFromData(field->AsVariant().toByteArray());
        setPicture(image);
    }
    m_loading = false;
}

void TfrmBlobEdit::userChanged()
{
    if (m_loading || !m_link->field())
        return;
    // The data-aware editors put the dataset into edit mode on the first change; the
    // notifications that brings must not put the field's old value back over the change.
    m_loading = true;
    const bool editing = m_link->Edit();
    m_loading = false;
    // Reached only when the dataset accepted the edit; the mark is what makes tbtnOkClick write
    // the record.
    if (editing)
        m_link->Modified();
}

// The link's handler for updating the record: copies the editor's value into the field, in the
// mode bind chose.
void TfrmBlobEdit::writeField()
{
    platform::Field *field = m_link->field();
    if (!field)
        return;
    if (m_memoMode) {
        field->setAsString(m_memo->toPlainText());
    } else if (m_picture.isNull()) {
        // No picture is stored as null, not as empty bytes, which matches how showField reads it
        // back.
        field->Clear();
    } else {
        // The picture is encoded in memory as a BMP whatever format it was loaded from, so a PNG
        // opened from disk is stored as a bitmap.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        m_picture.save(&buffer, "BMP");
        field->setAsVariant(bytes);
    }
}

void TfrmBlobEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CheckClipboard();
}

// Enables Paste only when the clipboard holds what the current mode can take: text for the memo,
// an image for the picture. It runs when the window is shown and after a cut or copy.
void TfrmBlobEdit::CheckClipboard()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    const bool canPaste = data && (m_memoMode ? data->hasText() : data->hasImage());
    action(QStringLiteral("tbtnPaste"))->setEnabled(canPaste);
}

void TfrmBlobEdit::tbtnOkClick()
{
    // An untouched editor skips the update, so pressing OK without a change does not write the
    // field.
    if (m_link->isModified())
        m_link->UpdateRecord();
    accept();
}

void TfrmBlobEdit::tbtnCancelClick()
{
    reject();
}

QString TfrmBlobEdit::textFilter() const
{
    return QStringLiteral("Text files (*.txt);;All files (*)");
}

QString TfrmBlobEdit::bitmapFilter() const
{
    return QStringLiteral("Bitmaps (*.bmp);;All files (*)");
}

void TfrmBlobEdit::tbtnOpenClick()
{
    const QString folder = platform::programHome();
    const QString filter = m_memoMode ? textFilter() : bitmapFilter();
    const QString proposed = folder + (m_memoMode ? QStringLiteral("/*.txt") : QStringLiteral("/*.bmp"));
    // OnChooseFile, when set, stands in for the dialog; an empty path from either means cancelled
    // and nothing is loaded.
    const QString path = OnChooseFile ? OnChooseFile(false, filter, proposed)
                                      : QFileDialog::getOpenFileName(this, QString(), proposed, filter);
    if (!path.isEmpty())
        loadFromFile(path);
}

void TfrmBlobEdit::tbtnSaveClick()
{
    const QString folder = platform::programHome();
    const QString filter = m_memoMode ? textFilter() : bitmapFilter();
    const QString proposed
        = folder + (m_memoMode ? QStringLiteral("/Demo.txt") : QStringLiteral("/Demo.bmp"));
    const QString path = OnChooseFile ? OnChooseFile(true, filter, proposed)
                                      : QFileDialog::getSaveFileName(this, QString(), proposed, filter);
    if (!path.isEmpty())
        saveToFile(path);
}

namespace {

// A text file is UTF-8 (with or without its mark) when its bytes read as UTF-8, else ANSI
// (GBK) as the old programs wrote it; bytes that are neither are refused, never shown garbled.
QString textOfFile(const QString &path, const QByteArray &bytes)
{
    static const QByteArray mark("\xEF\xBB\xBF");
    const QByteArray body = bytes.startsWith(mark) ? bytes.mid(mark.size()) : bytes;
    // Stateless makes a sequence cut off at the end of the data an error instead of something kept
    // for a next call.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // Storing the result in a QString runs the decoding, which decode() alone puts off, so
    // hasError() has its answer below. The GBK bytes D6 D0, for example, fail here because D0
    // cannot follow D6 in UTF-8, and go on to the GBK test.
    const QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    if (platform::isGbk(bytes))
        return platform::fromGbk(bytes);
    throw platform::Exception(
        QStringLiteral("File \"%1\" is neither UTF-8 nor GBK text").arg(QDir::toNativeSeparators(path)));
}

// GBK, as the old programs read it, where GBK holds the whole text; UTF-8 otherwise, so no
// character is lost.
QByteArray fileBytesOfText(const QString &text)
{
    platform::GbkBytes gbk = platform::toGbkOrRefuse(text);
    return gbk.ok() ? std::move(gbk.bytes) : text.toUtf8();
}

} // namespace

void TfrmBlobEdit::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Exception(QStringLiteral("Cannot open file \"%1\". %2")
                                      .arg(QDir::toNativeSeparators(path), file.errorString()));
    const QByteArray bytes = file.readAll();
    if (m_memoMode) {
        // textOfFile throws before setPlainText runs, so refused text leaves the memo alone. The
        // textChanged that follows a good load reports the edit through userChanged.
        m_memo->setPlainText(textOfFile(path, bytes));
        return;
    }
    QImage image;
    if (!image.loadFromData(bytes))
        throw platform::Exception(QStringLiteral("Bitmap image is not valid"));
    // Decoded into a local image first, so a bad file does not replace the picture. Setting a
    // picture sends no signal, hence the explicit userChanged.
    setPicture(image);
    userChanged();
}

void TfrmBlobEdit::saveToFile(const QString &path) const
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves an existing file as it was. Writing zero bytes counts as success, so an empty
    // memo can be saved; a null picture cannot be encoded and ends in the exception.
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        if (m_memoMode)
            ok = file.write(fileBytesOfText(m_memo->toPlainText())) >= 0;
        else
            ok = m_picture.save(&file, "BMP");
        ok = ok && file.commit();
    }
    if (!ok)
        throw platform::Exception(QStringLiteral("Cannot create file \"%1\". %2")
                                      .arg(QDir::toNativeSeparators(path), file.errorString()));
}

void TfrmBlobEdit::tbtnCutClick()
{
    if (m_memoMode) {
        m_memo->cut();
    } else if (!m_picture.isNull()) {
        // The picture is put on the clipboard before it is cleared, since m_picture is the source
        // of the copy.
        QGuiApplication::clipboard()->setImage(m_picture);
        setPicture(QImage());
        userChanged();
    }
    CheckClipboard();
}

void TfrmBlobEdit::tbtnCopyClick()
{
    if (m_memoMode)
        m_memo->copy();
    else if (!m_picture.isNull())
        QGuiApplication::clipboard()->setImage(m_picture);
    CheckClipboard();
}

void TfrmBlobEdit::tbtnPasteClick()
{
    if (m_memoMode) {
        m_memo->paste();
        return;
    }
    // The clipboard may have changed since Paste was enabled, so the image is tested again; a null
    // one keeps the current picture.
    const QImage image = QGuiApplication::clipboard()->image();
    if (!image.isNull()) {
        setPicture(image);
        userChanged();
    }
}

} // namespace widgets
