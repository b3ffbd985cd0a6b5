#pragma once

#include "components/widgets/calculatorengine.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QFrame;
class QLineEdit;
class QToolButton;

namespace widgets {

// The calculator that drops down under an edit and works on the edit's text. It closes on
// "=", on a click elsewhere, on losing activation and on any real keyboard input; closing
// frees it. One calculator at a time.
class TfrmCalculator : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmCalculator(QWidget *parent = nullptr);
    ~TfrmCalculator() override;

    // Creates a calculator for owner, with the current value taken from its text, places it
    // under the owner and shows it.
    static TfrmCalculator *DropDown(QLineEdit *owner);
    // The calculator shown now, if any.
    static TfrmCalculator *active();

    QLineEdit *ownerEdit() const { return m_owner; }
    void setOwnerEdit(QLineEdit *edit) { m_owner = edit; }
    CalculatorEngine &engine() { return *m_engine; }
    QToolButton *button(const QString &name) const;
    QFrame *pnlCalculator() const { return m_panel; }

    // The handlers of the buttons, by tag.
    void NumberButtonClick(int tag);
    void OperatorButtonClick(int tag);
    void spbDotClick();
    void spbBackClick();
    void spbCEClick();
    void spbEnterClick();
    void spbNegativeClick();
    void spbSqrtClick();
    void spbCrossClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    class OwnerTarget;
    QToolButton *addButton(const QString &name, const QString &caption, const QRect &geometry, bool red);
    void FormActivate();
    void showErrorState();

    QPointer<QLineEdit> m_owner;
    std::unique_ptr<OwnerTarget> m_target;
    std::unique_ptr<CalculatorEngine> m_engine;
    QFrame *m_panel = nullptr;
};

} // namespace widgets
