#pragma once

#include "components/widgets/support/maskedit.h"
#include "components/widgets/support/tcolor.h"

#include <QImage>
#include <QToolButton>

namespace widgets {

enum TGlyphKind { gkEllipsis, gkCustom, gkDefault, gkDropDown };

// The speed button inside the char edit: the glyph (NumGlyphs images side by side: up,
// disabled, down, latched) and a light left edge while not pressed.
class TEditButton : public QToolButton
{
    Q_OBJECT
public:
    explicit TEditButton(QWidget *parent = nullptr);

    QImage Glyph() const { return m_glyph; }
    void setGlyph(const QImage &glyph);
    int NumGlyphs() const { return m_numGlyphs; }
    void setNumGlyphs(int n);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_glyph;
    int m_numGlyphs = 1;
};

// The glyphs the char edit draws for its kinds: black on transparent.
QImage ellipsisGlyph(int buttonWidth);
QImage defaultGlyph(int buttonWidth);
QImage dropDownGlyph();

// The borderless text box of the dialogs: underlined, with an optional glyph button, and
// handing Enter and Esc to its form's default and cancel buttons.
class TTSCharEdit : public MaskEdit
{
    Q_OBJECT
public:
    explicit TTSCharEdit(QWidget *parent = nullptr);

    TColor LineColor() const { return m_lineColor; }
    void SetLineColor(TColor c);
    bool LineVisible() const { return m_lineVisible; }
    void SetLineVisible(bool on);
    bool ShowButton() const { return m_showButton; }
    void SetShowButton(bool on);
    TGlyphKind GlyphKind() const { return m_glyphKind; }
    void SetGlyphKind(TGlyphKind kind);
    QImage GetGlyph() const { return m_button->Glyph(); }
    void SetGlyph(const QImage &glyph);
    int GetNumGlyphs() const { return m_button->NumGlyphs(); }
    void SetNumGlyphs(int n);
    bool CanEnterTab() const { return m_canEnterTab; }
    void SetCanEnterTab(bool on) { m_canEnterTab = on; }
    // Form files store the glyph only for custom glyphs.
    bool IsCustomGlyph() const { return m_glyphKind == gkCustom; }

    TColor Color() const { return m_color; }
    void SetColor(TColor c);
    // bsNone (false) or bsSingle (true).
    void SetBorderStyle(bool single) { setFrame(single); }
    bool Ctl3D() const { return m_ctl3D; }
    void SetCtl3D(bool on);

    std::function<void(QObject *sender)> OnButtonClick;

    // Layout seen by the tests and the gallery.
    QWidget *buttonPanel() const { return m_panel; }
    TEditButton *glyphButton() const { return m_button; }
    QWidget *underline() const { return m_line; }
    // The right edge of the text area in client coordinates.
    int textRectRight() const;

    virtual void ButtonClick();
    virtual QImage GetDefaultBitmap() const { return {}; }

protected:
    void KeyPress(QChar &key) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void EditButtonClick();
    void UpdateBtnBounds();
    void SetEditRect();
    void RecreateGlyph();
    void sizePanel();
    void placeUnderline();

    QWidget *m_line = nullptr;
    QWidget *m_panel = nullptr;
    TEditButton *m_button = nullptr;
    TColor m_lineColor = clGreen;
    TColor m_color = clWindow;
    bool m_lineVisible = true;
    bool m_showButton = false;
    bool m_canEnterTab = true;
    bool m_ctl3D = true;
    TGlyphKind m_glyphKind = gkEllipsis;
};

} // namespace widgets
