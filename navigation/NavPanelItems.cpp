/*
 * Turns stored records into live navigation items and back. CreateNavItem picks a builder by the
 * record's kind, and the builder copies the record's general-purpose fields into the widget;
 * NavItemRecord reads the same fields out again, so a field changed on one side must be changed on
 * the other. What Str2, Int6 or Blob1 means depends on the kind. The use argument decides the
 * extras that differ between the running view and the designer.
 */
#include "navigation/NavPanelItems.h"

#include "controls/COwnerButton.h"
#include "controls/CStaticCh.h"
#include "data/CDlgFile1.h"
#include "navigation/CTransparentStatic.h"
#include "navigation/NavItemKind.h"
#include "shell/PictureUtils.h"

namespace {

constexpr int kRunTimeLabelId = 1;
constexpr int kHandCursor = 3010;

QWidget *createText(const CDlgFile1 &record, const QRect &rect, QWidget *parent, NavItemUse use)
{
    auto *label = new CStaticCh;
    label->m_nPage = record.Int5;
    label->m_strCaption = record.Str1;
    // Only a designed label takes the page name from Str2; a run-time label does without it.
    if (use == NavItemUse::Design)
        label->m_strName = record.Str2;
    label->m_Font.SetLogFont(record.Font.GetLogFont());
    label->m_Font.SetColor(record.Font.GetColor());
    label->CreateCtrl(rect, parent);
    if (use == NavItemUse::RunTime)
        label->m_nControlId = kRunTimeLabelId;
    label->SetCaptionLogFont(record.Font.GetLogFont(), record.Font.GetColor());
    return label;
}

QWidget *createPicture(const CDlgFile1 &record, const QRect &rect, QWidget *parent, NavItemUse use)
{
    auto *picture = new CTransparentStatic;
    // Font, caption and picture bytes are set before CreateCtrl, because that call already applies
    // the font and prepares the picture from them.
    picture->TextFont.SetLogFont(record.Font.GetLogFont());
    picture->TextFont.SetColor(record.Font.GetColor());
    picture->SetCaption(record.Str1);
    picture->TargetNode = record.Str2;
    picture->Page = record.Int5;
    picture->PageName = record.Str3;
    if (!record.Blob1.isEmpty())
        picture->PictureBytes = record.Blob1;
    picture->CreateCtrl(rect, parent);
    picture->SetTextFont(record.Font.GetLogFont(), record.Font.GetColor());
    picture->SetTooltipText(record.Str4, true);
    // Only a picture with a target reacts to a click by opening something, so one without a target
    // keeps the normal cursor; in the designer no picture gets the hand.
    if (use == NavItemUse::RunTime && !picture->TargetNode.isEmpty())
        picture->SetHoverCursor(kHandCursor, true);
    return picture;
}

QWidget *createButton(const CDlgFile1 &record, const QRect &rect, QWidget *parent, NavItemUse use)
{
    auto *button = new COwnerButton(parent);
    button->setObjectName(QStringLiteral("12"));
    if (use == NavItemUse::RunTime)
        button->SetTransparent(true);
    button->setText(record.Str1);
    button->setGeometry(rect);
    button->SetCaptionLogFont(record.Font.GetLogFont(), record.Font.GetColor());
    // Str2 serves twice, as description and as tooltip; NavItemRecord reads it back from
    // m_strText.
    button->m_strText = record.Str2;
    button->SetTooltipText(record.Str2, true);
    button->m_nTag = record.Int5;
    // Any non-zero Int6 means flat, and it comes back as 1: a stored 5 is written again as 1. For
    // the alignment below only the low byte counts, so 0x102 sets 2, while 0x103 gives 3 and is
    // passed over.
    button->SetFlat(record.Int6 != 0);
    // An alignment above 2 leaves the icon on the left, where a new button has it.
    if ((record.Int7 & 0xFF) <= 2)
        button->SetAlign(record.Int7 & 0xFF);
    if (use == NavItemUse::RunTime)
        button->SetButtonCursor(kHandCursor);
    if (!record.Blob1.isEmpty())
        button->SetIcon(IconFromBytes(record.Blob1));
    button->show();
    return button;
}

} // namespace

QWidget *CreateNavItem(const CDlgFile1 &record, const QRect &rect, QWidget *parent, NavItemUse use)
{
    switch (record.Kind) {
    case kNavText:
        return createText(record, rect, parent, use);
    case kNavPicture:
        return createPicture(record, rect, parent, use);
    case kNavButton:
        return createButton(record, rect, parent, use);
    default:
        // No widget has been made at this point, so the caller gets null with nothing to free and
        // must test for it.
        return nullptr;
    }
}

std::unique_ptr<CDlgFile1> NavItemRecord(QWidget *item)
{
    const int kind = GetNavItemKind(item);
    // Stops foreign windows (255) and a null item (-1) before geometry() is called on the item
    // below.
    if (kind != kNavText && kind != kNavPicture && kind != kNavButton)
        return nullptr;
    auto record = std::make_unique<CDlgFile1>();
    record->Kind = kind;
    const QRect r = item->geometry();
    record->Left = r.x();
    record->Top = r.y();
    record->Width = r.width();
    record->Height = r.height();
    // These casts follow the same classes as GetNavItemKind, so the fields filled always belong to
    // the kind set above.
    if (auto *label = qobject_cast<CStaticCh *>(item)) {
        record->Int5 = label->m_nPage;
        record->Str1 = label->text();
        record->Str2 = label->m_strName;
        record->Font.SetLogFont(label->m_Font.GetLogFont());
        record->Font.SetColor(label->m_Font.GetColor());
    } else if (auto *picture = qobject_cast<CTransparentStatic *>(item)) {
        record->Font.SetLogFont(picture->TextFont.GetLogFont());
        record->Font.SetColor(picture->TextFont.GetColor());
        record->Int5 = picture->Page;
        record->Str1 = picture->Caption();
        record->Str2 = picture->TargetNode;
        record->Str3 = picture->PageName;
        record->Str4 = picture->TooltipText;
        // The picture's bytes go back as they are held, whereas a button's icon is encoded anew
        // from the icon it shows.
        record->Blob1 = picture->PictureBytes;
    } else if (auto *button = qobject_cast<COwnerButton *>(item)) {
        record->Font.SetLogFont(button->CaptionFont().GetLogFont());
        record->Font.SetColor(button->CaptionFont().GetColor());
        record->Int5 = button->m_nTag;
        record->Int6 = button->IsFlat() ? 1 : 0;
        record->Int7 = button->GetAlign();
        record->Str1 = button->text();
        record->Str2 = button->m_strText;
        // A button without an icon leaves Blob1 unset, which createButton later reads as no icon.
        if (!button->NormalIcon().isNull())
            record->Blob1 = IconToBytes(button->NormalIcon());
    }
    return record;
}
