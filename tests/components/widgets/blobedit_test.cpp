/*
 * Drives the blob editing dialog against an in-memory dataset with one memo field and one picture
 * field. A test binds the form to one of the two fields, changes the editor by text, clipboard or
 * file, and then looks at the editor, the dataset state or the stored field. Binding comes first,
 * since it decides whether the form works as a memo or a picture editor. The file tests also fix
 * how text encodings are told apart and that a failed load changes nothing.
 */
#include "components/widgets/frmblobedit.h"
#include "platform/db/datasource.h"
#include "platform/db/memdataset.h"
#include "platform/exception.h"
#include "platform/text/gbk.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace widgets;
using namespace platform;

namespace {

// Members are destroyed in reverse order: the form goes before the source and dataset it is bound
// to, so this order must stay.
struct BlobFixture
{
    MemDataSet data;
    DataSource source { &data };
    TfrmBlobEdit form;
    QTemporaryDir dir;

    BlobFixture()
    {
        // The fields are defined before CreateDataSet opens the dataset. The single record has a
        // memo text but a null picture, which gives the picture tests an empty start.
        data.addField(QStringLiteral("NOTE"), ftMemo);
        data.addField(QStringLiteral("PICTURE"), ftBlob);
        data.CreateDataSet();
        data.AppendRecord({ QStringLiteral("旧的说明"), QVariant() });
    }
};

TEST(BlobEdit, CaptionAndSizeOfTheToolWindow)
{
    TfrmBlobEdit form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Blob编辑器"));
    EXPECT_EQ(form.size(), QSize(201, 184));
}

TEST(BlobEdit, MemoEditsTheFieldOnlyWhenConfirmed)
{
    BlobFixture f;
    f.form.bindMemo(&f.source, QStringLiteral("NOTE"));
    EXPECT_TRUE(f.form.memoShowing());
    EXPECT_EQ(f.form.dbmMemo()->toPlainText(), QStringLiteral("旧的说明"));
    f.form.dbmMemo()->setPlainText(QStringLiteral("新的说明"));
    // Changing the text alone puts the dataset into edit state.
    EXPECT_EQ(f.data.State(), dsEdit);
    // Entering edit state must not reload the old field value over the text just set.
    EXPECT_EQ(f.form.dbmMemo()->toPlainText(), QStringLiteral("新的说明"));
    f.form.tbtnOkClick();
    EXPECT_EQ(f.form.result(), QDialog::Accepted);
    EXPECT_EQ(f.data.FieldByName(QStringLiteral("NOTE"))->AsString(), QStringLiteral("新的说明"));
}

TEST(BlobEdit, PictureRoundTripsThroughTheField)
{
    BlobFixture f;
    f.form.bindGraphic(&f.source, QStringLiteral("PICTURE"));
    EXPECT_FALSE(f.form.memoShowing());
    // The small uneven size, 4 by 3, would reveal swapped dimensions after the round trip.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    QGuiApplication::clipboard()->setImage(image);
    f.form.tbtnPasteClick();
    f.form.tbtnOkClick();
    QImage stored;
    // The field holds an encoded image file, not raw pixels, so it is decoded again before size
    // and colour are compared. ASSERT stops here because the later checks mean nothing on a null
    // image.
    ASSERT_TRUE(
        stored.loadFromData(f.data.FieldByName(QStringLiteral("PICTURE"))->AsVariant().toByteArray()));
    EXPECT_EQ(stored.size(), QSize(4, 3));
    EXPECT_EQ(stored.pixelColor(1, 1), QColor(10, 20, 30));
}

struct PasteCase
{
    // True binds the memo field, false the picture field.
    bool memo;
    bool clipboardImage;
    bool pasteEnabled;
};

class BlobEditPaste : public testing::TestWithParam<PasteCase>
{
};

TEST_P(BlobEditPaste, PasteFollowsWhatTheClipboardHolds)
{
    BlobFixture f;
    if (GetParam().memo)
        f.form.bindMemo(&f.source, QStringLiteral("NOTE"));
    else
        f.form.bindGraphic(&f.source, QStringLiteral("PICTURE"));
    if (GetParam().clipboardImage) {
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        QGuiApplication::clipboard()->setImage(image);
    } else {
        QGuiApplication::clipboard()->setText(QStringLiteral("text"));
    }
    // Called directly, so the result does not depend on when the platform reports a clipboard
    // change.
    f.form.CheckClipboard();
    EXPECT_EQ(f.form.action(QStringLiteral("tbtnPaste"))->isEnabled(), GetParam().pasteEnabled);
}

// Text on the clipboard is useless to a picture but welcome to a memo; an image enables pasting
// into a picture.
INSTANTIATE_TEST_SUITE_P(BlobEdit, BlobEditPaste,
    testing::Values(
        PasteCase { false, false, false }, PasteCase { false, true, true }, PasteCase { true, false, true }));

TEST(BlobEdit, TextFilesAreReadAndWrittenAsGbk)
{
    BlobFixture f;
    f.form.bindMemo(&f.source, QStringLiteral("NOTE"));
    // The inner block closes the file, and so flushes it, before the form opens it.
    const QString path = f.dir.filePath(QStringLiteral("in.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(toGbk(QStringLiteral("商品说明")));
    }
    // Stands in for the file dialog: it checks that the form asks to open rather than save,
    // proposes a text file pattern, and then hands back the prepared path.
    f.form.OnChooseFile = [&](bool save, const QString &, const QString &proposed) {
        EXPECT_FALSE(save);
        EXPECT_TRUE(proposed.endsWith(QStringLiteral("/*.txt")));
        return path;
    };
    f.form.tbtnOpenClick();
    EXPECT_EQ(f.form.dbmMemo()->toPlainText(), QStringLiteral("商品说明"));

    const QString out = f.dir.filePath(QStringLiteral("out.txt"));
    f.form.saveToFile(out);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), toGbk(QStringLiteral("商品说明")));
}

// A UTF-8 file reads as what it says; what GBK cannot hold is saved as UTF-8, not as '?'.
TEST(BlobEdit, TextFilesKeepEveryCharacter)
{
    BlobFixture f;
    f.form.bindMemo(&f.source, QStringLiteral("NOTE"));
    struct Case
    {
        const char *what;
        QByteArray bytes;
        QString text;
    };
    // The Korean letters and the emoji have no GBK code, so saving this text must fall back to
    // UTF-8.
    const QString mixed = QStringLiteral("商品说明 café ® 한국 😀");
    const Case cases[] = {
        { "UTF-8", mixed.toUtf8(), mixed },
        { "UTF-8 with its mark", QByteArray("\xEF\xBB\xBF") + mixed.toUtf8(), mixed },
        { "GBK", toGbk(QStringLiteral("商品说明")), QStringLiteral("商品说明") },
    };
    // The load call names no encoding, so the form has to judge by the bytes. The text expected
    // for the marked file lacks the mark, which must therefore be stripped.
    for (const Case &c : cases) {
        const QString path = f.dir.filePath(QStringLiteral("in.txt"));
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::WriteOnly | QIODevice::Truncate));
        in.write(c.bytes);
        in.close();
        f.form.loadFromFile(path);
        EXPECT_EQ(f.form.dbmMemo()->toPlainText(), c.text) << c.what;
        const QString out = f.dir.filePath(QStringLiteral("out.txt"));
        f.form.saveToFile(out);
        // Emptying the memo ensures the next comparison sees the reloaded text and not what was
        // left there.
        f.form.dbmMemo()->clear();
        f.form.loadFromFile(out);
        EXPECT_EQ(f.form.dbmMemo()->toPlainText(), c.text) << c.what << " saved and read back";
    }
    // Bytes that are no text: refused, the memo as it was.
    const QString bad = f.dir.filePath(QStringLiteral("bad.txt"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The byte 0xFF occurs neither in UTF-8 nor as a GBK lead byte, so neither reading can
    // succeed.
    file.write("\xFF\xFF\x80");
    file.close();
    f.form.dbmMemo()->setPlainText(QStringLiteral("留着"));
    EXPECT_THROW(f.form.loadFromFile(bad), platform::Exception);
    EXPECT_EQ(f.form.dbmMemo()->toPlainText(), QStringLiteral("留着"));
}

TEST(BlobEdit, UnreadableFilesRaiseAndLeaveTheEditorAsItWas)
{
    BlobFixture f;
    f.form.bindGraphic(&f.source, QStringLiteral("PICTURE"));
    const QString notAPicture = f.dir.filePath(QStringLiteral("bad.bmp"));
    {
        QFile file(notAPicture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a bitmap");
    }
    EXPECT_THROW(f.form.loadFromFile(notAPicture), platform::Exception);
    EXPECT_THROW(f.form.loadFromFile(f.dir.filePath(QStringLiteral("missing.bmp"))), platform::Exception);
    EXPECT_TRUE(f.form.picture().isNull());
    // Still browsing: neither failed load may start an edit of the record.
    EXPECT_EQ(f.data.State(), dsBrowse);
    EXPECT_THROW(f.form.saveToFile(f.dir.filePath(QStringLiteral("no/such/dir/x.bmp"))), platform::Exception);
}

} // namespace
