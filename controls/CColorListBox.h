#pragma once
// A check list in which checking an item asks for a colour and the item is then drawn on it;
// unchecking clears the colour. Each item's colour is kept as a Windows colour value (0x00BBGGRR)
// in its item data; 0 means none (the window colour shows).
#include <QListWidget>

class CColorListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CColorListBox(QWidget *parent = nullptr);
    // Adds a checkable item; its colour value (0: none).
    QListWidgetItem *AddItem(const QString &text, quint32 colour = 0);
    static quint32 ItemColour(const QListWidgetItem *item);
    static void SetItemColour(QListWidgetItem *item, quint32 colour);
    static QColor ToColor(quint32 colour);
    static quint32 FromColor(const QColor &colour);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
