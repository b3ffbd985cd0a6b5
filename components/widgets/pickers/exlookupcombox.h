#pragma once

#include "components/widgets/pickers/lookupcombox.h"

#include <QFrame>
#include <QPixmap>
#include <QToolButton>

namespace widgets {

enum TPBWidthMode { pbwmAuto, pbwmCustom };
enum TPWidthMode { pwmGrid, pwmCustom };
enum TPBPosition { pbpBottom, pbpTop };

// The strip of buttons that opens with the list.
class TPopupPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TPopupPanel(QWidget *parent = nullptr);
};

// A button of the panel: framed while the mouse is over it.
class TPanelButton : public QToolButton
{
    Q_OBJECT
public:
    explicit TPanelButton(QWidget *parent = nullptr);
    bool hot() const { return m_hot; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_hot = false;
};

// A lookup combo whose list opens with a strip of buttons below (or above) it; a button
// closes the list and raises OnPBClick with its index and caption. Each "#" in a caption
// is not shown and widens the gap after that button by PBSpace.
class TCustomTSExDBLookupCombox : public TCustomTSDBLookupCombox
{
    Q_OBJECT
public:
    explicit TCustomTSExDBLookupCombox(QWidget *parent = nullptr);
    ~TCustomTSExDBLookupCombox() override;

    QStringList PBs() const { return m_pbs; }
    void SetPBs(const QStringList &captions);
    int GetPBHeight() const;
    void SetPBHeight(int h);
    int PBWidth() const { return m_pbWidth; }
    void SetPBWidth(int w);
    TPBWidthMode PBWidthMode() const { return m_pbWidthMode; }
    void SetPBWidthMode(TPBWidthMode m);
    TPWidthMode PWidthMode() const { return m_pWidthMode; }
    void SetPWidthMode(TPWidthMode m);
    bool PBFlat() const { return m_pbFlat; }
    void SetPBFlat(bool on);
    bool PBTransparent() const { return m_pbTransparent; }
    void SetPBTransparent(bool on);
    int PBSpace() const { return m_pbSpace; }
    void SetPBSpace(int space);
    int GetPWidth() const;
    void SetPWidth(int w);
    TColor GetPColor() const { return m_pColor; }
    void SetPColor(TColor c);
    QFont GetPFont() const;
    void SetPFont(const QFont &f);
    // Glyphs by button index; fewer images than buttons leave the last buttons bare.
    QList<QPixmap> PBImages() const { return m_images; }
    void SetPBImages(const QList<QPixmap> &images);
    TPBPosition PBPosition() const { return m_pbPosition; }
    void SetPBPosition(TPBPosition p) { m_pbPosition = p; }

    std::function<void(QObject *sender, int pbIndex, const QString &pbCaption)> OnPBClick;

    TPopupPanel *panel() const { return m_panel; }
    QList<TPanelButton *> buttons() const;
    bool buttonsBuilt() const { return m_built; }

    void ShowPopup(int downOffset, int upOffset) override;
    void HidePopup() override;
    void ChangeHeight() override;
    void AssignPopupWidth() override;
    void HidePanel() override;
    void SetGridColor(TColor c) override;
    void SetGridFont(const QFont &f) override;
    void ShowPanel();
    void ResetPBs();
    void DestroyPButtons();
    void ResetPButtonProperties();
    void ResetPButtonImages();
    void PButtonClick(TPanelButton *button);

protected:
    bool pressInside(const QPoint &globalPoint) const override;

private:
    static int hashCount(const QString &caption) { return int(caption.count(QLatin1Char('#'))); }
    bool panelBetween() const;

    QStringList m_pbs;
    TPopupPanel *m_panel = nullptr;
    bool m_built = false;
    int m_pbWidth = 50;
    TPBWidthMode m_pbWidthMode = pbwmAuto;
    TPWidthMode m_pWidthMode = pwmGrid;
    bool m_pbFlat = true;
    bool m_pbTransparent = true;
    int m_pbSpace = 10;
    TColor m_pColor = clWindow;
    QList<QPixmap> m_images;
    TPBPosition m_pbPosition = pbpBottom;
};

class TTSExDBLookupCombox : public TCustomTSExDBLookupCombox
{
    Q_OBJECT
public:
    using TCustomTSExDBLookupCombox::TCustomTSExDBLookupCombox;
};

} // namespace widgets
