/*
 * Lays out a finished day report as captions and figures, with the amount to hand in below them.
 * Nothing is calculated or read here beyond the report's own toHandIn; the constructor places all
 * rows and the form then only waits to be closed. Red notes are added when the server was not read
 * or when parts of the report failed.
 */
#include "pos/frontend/forms/tdayprintstyleform.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace posfront {

TDayPrintStyleForm::TDayPrintStyleForm(
    const DayReport &report, const QDate &day, const QString &operatorName, QWidget *parent, bool serverRead)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DayPrintStyleForm"));
    setWindowTitle(QStringLiteral("当日收银汇总"));
    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(24);
    // Makes a figure label: right aligned, bold and two points larger than the form's font.
    auto value = [this](const QString &text) {
        auto *l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f = l->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 2);
        l->setFont(f);
        return l;
    };
    DateLabel = new QLabel(QLocale().toString(day, QLocale::ShortFormat), this);
    OperatorNameLabel = new QLabel(operatorName, this);
    grid->addWidget(new QLabel(QStringLiteral("日期:"), this), 0, 0);
    grid->addWidget(DateLabel, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("收银员:"), this), 1, 0);
    grid->addWidget(OperatorNameLabel, 1, 1);
    // What the figures lack, in red across the form.
    const auto warning = [this](const QString &text) {
        auto *l = new QLabel(text, this);
        l->setStyleSheet(QStringLiteral("color: #b00000"));
        l->setWordWrap(true);
        return l;
    };
    // Above the figures, in the place a heading is read: off line they are not the whole day.
    int row = 2;
    // The note takes a grid row of its own, so the figures start at row 3 with it and at row 2
    // without. Everything below is placed relative to row for that reason.
    if (const QString note = DayReportScopeNote(serverRead); !note.isEmpty()) {
        ScopeLabel = warning(note);
        grid->addWidget(ScopeLabel, row++, 0, 1, 2);
    }
    // The labels stand in the order of report.figures and of the caption index. A new figure needs
    // its label at the same place, or its entry would be a null pointer when it is filled below.
    QLabel **labels[DayFigureCount] = { &labSale, &labGathering, &labCash, &labCheck, &labCredit, &labInAmount, &labOutAmount };
    for (int f = 0; f < DayFigureCount; ++f) {
        *labels[f] = value(DayFigureText(report.figures[f]));
        grid->addWidget(new QLabel(DayFigureCaption(f), this), row + f, 0);
        grid->addWidget(*labels[f], row + f, 1);
    }
    // The caption index one past the last figure belongs to the total.
    labTotal = value(DayFigureText(report.toHandIn()));
    grid->addWidget(new QLabel(DayFigureCaption(DayFigureCount), this), row + DayFigureCount, 0);
    grid->addWidget(labTotal, row + DayFigureCount, 1);
    // The errors go directly below the total, one per line. The button's row lies one further down
    // whether or not there are any.
    if (!report.errors.isEmpty()) {
        grid->addWidget(warning(QStringLiteral("部分数据读取失败:\n") + report.errors.join(QLatin1Char('\n'))),
            row + 1 + DayFigureCount, 0, 1, 2);
    }
    BitOk = new QPushButton(QStringLiteral("关闭"), this);
    connect(BitOk, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(BitOk, row + 2 + DayFigureCount, 1, Qt::AlignRight);
    setMinimumWidth(340);
}

void TDayPrintStyleForm::keyPressEvent(QKeyEvent *event)
{
    // The form offers no choice, so Esc accepts just as Enter and the button do.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace posfront
