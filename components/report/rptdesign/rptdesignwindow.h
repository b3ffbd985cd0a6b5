#pragma once

// The layout designer's main window: a report sheet in a scroll area with the
// sheet's editing operations in menus, a tool bar and the sheet's context menu,
// file handling that asks before unsaved changes are dropped, and a preview
// of the layout with sample variables.

#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QScrollArea;

namespace report {

class TVantrelReport;
class ReportSheet;

class RptDesignWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit RptDesignWindow(QWidget *parent = nullptr);
    ~RptDesignWindow() override;

    TVantrelReport *view() const { return m_view; }
    ReportSheet &sheet();
    const QString &fileName() const { return m_fileName; }

    // Raises ELayoutFileError for a file that cannot be read; the sheet stays as it was.
    void openFile(const QString &fileName);
    // false (with a message) when the file could not be written; nothing is lost.
    bool saveTo(const QString &fileName);
    // Asks about unsaved changes: true when the caller may drop the layout.
    bool mayDiscard();
    void newTable(int columns, int rows);

    // "NAME=VALUE;NAME=VALUE" as pairs; entries without a name are left out.
    static QList<QPair<QString, QString>> parseSampleVars(const QString &text);
    void setSampleVars(const QList<QPair<QString, QString>> &vars) { m_sampleVars = vars; }
    const QList<QPair<QString, QString>> &sampleVars() const { return m_sampleVars; }

    QAction *action(const QString &text) const;

public slots:
    void fileNew();
    void fileOpen();
    bool fileSave();
    bool fileSaveAs();
    void preview();
    void editSampleVars();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QAction *addAction(QMenu *menu, const QString &text, std::function<void()> run, const QKeySequence &key = {});
    void edit(const std::function<void(ReportSheet &)> &operation);
    void updateTitle();

    TVantrelReport *m_view;
    QScrollArea *m_scroll;
    QLabel *m_status;
    QString m_fileName;
    QList<QPair<QString, QString>> m_sampleVars;
    QList<QAction *> m_actions;
};

} // namespace report
