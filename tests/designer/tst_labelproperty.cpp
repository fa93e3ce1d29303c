// The label's property dialog on the designer's canvas (real system database): what it reads
// and writes, the styles shown at once, the font that stays after 退出 and marks the design
// changed, the message list without EXPRESSIONPAR, and the refusal of an empty name.
#include "controls/CStaticCh.h"
#include "designer/CDlgFrame.h"
#include "designer/WindowDesigners.h"
#include "res/Strings.h"
#include "tests/designer/PropertyDialogRun.h"

#include <QFontInfo>
#include <QPointer>

namespace {

QStringList messageRow(const QString &receiver, const QString &condition)
{
    return {receiver, QStringLiteral("1"), QStringLiteral("22"), QStringLiteral("?v"), condition};
}

} // namespace

class TestLabelProperty : public QObject {
    Q_OBJECT

    std::unique_ptr<props::Fixture> f;

    CStaticCh *label() const { return qobject_cast<CStaticCh *>(f->control.data()); }

private slots:
    void init() { f = std::make_unique<props::Fixture>(); }
    void cleanup() { f.reset(); }

    // The dialog opens with the stored values; 应用 writes every field into the label's record
    // and sets the modified flag.
    void applyWritesEverySlot()
    {
        QVERIFY(f->openWith(design::FilledLabel(QStringLiteral("L"))));
        QStringList opened;
        const int result = f->properties([&](QDialog *d) {
            opened << d->findChild<QLineEdit *>("name")->text()
                   << d->findChild<QLineEdit *>("caption")->text()
                   << d->findChild<QComboBox *>("role")->currentText()
                   << QString::number(d->findChild<QRadioButton *>("sunken")->isChecked())
                   << QString::number(d->findChild<QRadioButton *>("right")->isChecked())
                   << QString::number(d->findChild<QRadioButton *>("top")->isChecked())
                   << QString::number(d->findChild<QCheckBox *>("saveFirst")->isChecked());
            QVERIFY(props::SetFields(d, {{"name", "标签2"},
                                         {"caption", "新标题"},
                                         {"sql", "select 2 as A"},
                                         {"role", "仅显示"},
                                         {"flat", ""},
                                         {"left", ""},
                                         {"middle", ""},
                                         {"multiLine", "0"},
                                         {"ellipsis", "0"},
                                         {"hidden", "0"},
                                         {"saveFirst", "0"}}));
            props::PressOk(d);
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(opened, (QStringList{"L", "标签", "提交", "1", "1", "1", "1"}));
        QCOMPARE(f->view->Modified, 1);
        const auto r = f->record();
        QCOMPARE(r->Str1, QStringLiteral("标签2"));
        QCOMPARE(r->Str2, QStringLiteral("新标题"));
        QCOMPARE(r->Str3, QStringLiteral("select 2 as A"));
        QCOMPARE(QList<int>({r->Int6, r->Int7, r->Int8}), QList<int>({0, 0, 0}));
        QCOMPARE(QList<int>({r->Ext1, r->Ext2, r->Ext3, r->Ext4, r->Ext5}), QList<int>({0, 0, 0, 0, 0}));
        QCOMPARE(label()->text(), QStringLiteral("新标题"));
        // The font was not touched.
        QCOMPARE(r->Font.GetLogFont().FaceName(), QStringLiteral("黑体"));
    }

    // The horizontal buttons: a stored value that is no button's opens with none checked and
    // stays, with the shown alignment; each button writes its value and shows it at once.
    void horizontalAlignment_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("shown");
        QTest::newRow("7, none checked") << 7 << QString() << 7 << int(Qt::AlignHCenter);
        QTest::newRow("centre to left") << 1 << "left" << 0 << int(Qt::AlignLeft);
        QTest::newRow("left to right") << 0 << "right" << 2 << int(Qt::AlignRight);
        QTest::newRow("right to centre") << 2 << "centre" << 1 << int(Qt::AlignHCenter);
    }
    void horizontalAlignment()
    {
        QFETCH(int, stored);
        QFETCH(QString, button);
        QFETCH(int, written);
        QFETCH(int, shown);
        auto record = design::Label(QStringLiteral("L"));
        record->Int8 = stored;
        QVERIFY(f->openWith(std::move(record)));
        int checked = -1;
        f->properties([&](QDialog *d) {
            checked = 0;
            for (const char *name : {"left", "centre", "right"})
                checked += d->findChild<QRadioButton *>(name)->isChecked() ? 1 : 0;
            if (!button.isEmpty())
                QVERIFY(props::SetField(d, button, QString()));
            props::PressOk(d);
        });
        QCOMPARE(checked, stored == 7 ? 0 : 1);
        QCOMPARE(f->record()->Int8, written);
        QCOMPARE(int(label()->alignment() & Qt::AlignHorizontal_Mask), shown);
        // The vertical alignment stays as the label was created.
        QCOMPARE(int(label()->alignment() & Qt::AlignVertical_Mask), int(Qt::AlignVCenter));
    }

    // 沉陷 and 应用 show the sunken frame on the canvas before any save (the stored design still
    // has the flat one); 平面 takes it away again. The ellipsis is drawn at once too.
    void sunkenFrameShownAtOnce()
    {
        QVERIFY(f->openWith(design::Label(QStringLiteral("L"), QRect(10, 10, 60, 20),
                                          QStringLiteral("一段很长很长很长的标题文字"))));
        QCOMPARE(label()->frameShape(), QFrame::NoFrame);
        f->properties([](QDialog *d) {
            QVERIFY(props::SetFields(d, {{"sunken", ""}, {"ellipsis", "1"}}));
            props::PressOk(d);
        });
        QCOMPARE(label()->frameShape(), QFrame::Panel);
        QCOMPARE(label()->frameShadow(), QFrame::Sunken);
        QCOMPARE(label()->m_nEllipsis, 1);
        const std::unique_ptr<CDlgFile1> stored = f->storedRecord();
        QVERIFY(stored);
        QCOMPARE(stored->Int6, 0);
        QCOMPARE(f->record()->Int6, 1);
        QCOMPARE(f->record()->Ext2, 1);

        f->properties([](QDialog *d) {
            QVERIFY(props::SetField(d, "flat", QString()));
            props::PressOk(d);
        });
        QCOMPARE(label()->frameShape(), QFrame::NoFrame);
        QCOMPARE(f->record()->Int6, 0);
    }

    // Five messages with the middle one deleted give four ITEMs in list order, none with
    // EXPRESSIONPAR (a stored one is dropped, its condition kept); deleting every row stores the
    // empty text.
    void messageListWithoutExpressionPar()
    {
        auto record = design::Label(QStringLiteral("L"));
        record->Str5 = design::BehaviourList(
            {{{{"ACCEPT", "M1"}, {"SENDCON", "1"}, {"MESSAGETYPE", "22"}, {"MESSAGEPAR", "?v"},
               {"EXPRESSIONPAR", "x"}},
              "?v>1"}});
        QVERIFY(f->openWith(std::move(record)));
        f->properties([](QDialog *d) {
            BehaviourListPanel *panel = props::Messages(d);
            QCOMPARE(panel->RowCount(), 1);
            for (const char *name : {"M2", "M3", "M4", "M5"})
                panel->AppendRow(messageRow(name, QString()));
            panel->List()->setCurrentCell(2, 0);
            d->findChild<QPushButton *>("1004")->click();
            props::PressOk(d);
        });
        const QString written = f->record()->Str5;
        QCOMPARE(props::Receivers(written), (QStringList{"M1", "M2", "M4", "M5"}));
        QCOMPARE(props::ExpressionPars(written), (QStringList{{}, {}, {}, {}}));
        QVERIFY(!written.contains(QStringLiteral("EXPRESSIONPAR")));
        QVERIFY(written.contains(QStringLiteral("?v&gt;1")));

        f->properties([](QDialog *d) {
            BehaviourListPanel *panel = props::Messages(d);
            while (panel->RowCount() > 0) {
                panel->List()->setCurrentCell(0, 0);
                d->findChild<QPushButton *>("1004")->click();
            }
            props::PressOk(d);
        });
        QCOMPARE(f->record()->Str5, QString());
    }

    // A font chosen (font, then colour) reaches the label at once and stays after 退出; the
    // design is marked changed, so closing the designer asks to save it.
    void chosenFontStaysAfterExit()
    {
        QVERIFY(f->db.storeDesign(41, [] {
            auto root = design::Window(QStringLiteral("W"), 600, 450, 2);
            root->Children.push_back(design::Label(QStringLiteral("L")));
            return root;
        }().operator*()));
        QPointer<CDlgFrame> frame = OpenDesignerFrame({0, 0, 41, 2}, {});
        QVERIFY(frame);
        CDlgView *view = frame->View();
        auto *shown = qobject_cast<CStaticCh *>(canvas::Named(view->ControlList, "L"));
        QVERIFY(shown);
        view->SelectedControl = shown;
        QFont chosen(QStringLiteral("黑体"));
        chosen.setPixelSize(20);
        chosen.setBold(true);
        f->prompt.fonts.enqueue(chosen);
        f->prompt.colours.enqueue(QColor(255, 0, 0));
        f->prompt.dialogs.enqueue([](QObject *object) {
            auto *d = qobject_cast<QDialog *>(object);
            d->findChild<QPushButton *>("font")->click();
            props::PressCancel(d);
            return d->result();
        });
        view->OnCommand(ID_CONTROL_PROPERTIES);
        QCOMPARE(view->Modified, 1);
        QCOMPARE(shown->m_Font.GetLogFont().FaceName(), QStringLiteral("黑体"));
        QCOMPARE(shown->m_Font.GetLogFont().lfHeight, -20);
        QCOMPARE(shown->m_Font.GetLogFont().lfWeight, 700);
        QCOMPARE(shown->m_Font.GetColor(), 0x0000FF);
        QCOMPARE(shown->font().pixelSize(), 20);
        QCOMPARE(shown->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        std::unique_ptr<CDlgFile1> root = view->BuildRootRecord();
        QCOMPARE(root->Children.front()->Font.GetLogFont().lfHeight, -20);

        f->prompt.answers.enqueue(platform::IDNO);
        frame->close();
        QCOMPARE(f->prompt.texts().last(), QStringLiteral("数据已更改,需要保存吗"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // An empty name is refused with the application's title, nothing is written and the dialog
    // stays open; 退出 then leaves every slot as it was and the design unchanged.
    void emptyNameThenExitLeavesRecord()
    {
        QVERIFY(f->openWith(design::FilledLabel(QStringLiteral("L"))));
        const QVariantList before = props::AllSlots(*f->record());
        bool stayedOpen = false;
        f->properties([&](QDialog *d) {
            QVERIFY(props::SetFields(d, {{"name", ""}, {"caption", "x"}, {"flat", ""}, {"left", ""}}));
            props::PressOk(d);
            stayedOpen = d->result() == QDialog::Rejected;
            QVERIFY(props::SetFields(d, {{"name", "M"}, {"hidden", "0"}, {"sql", "select 3"}}));
            props::Messages(d)->AppendRow(messageRow("X", QString()));
            props::PressCancel(d);
        });
        QVERIFY(stayedOpen);
        QCOMPARE(f->prompt.boxes.size(), 1);
        QCOMPARE(f->prompt.boxes.first().text, QStringLiteral("控件名称不能为空"));
        QCOMPARE(f->prompt.boxes.first().caption, res::AFX_IDS_APP_TITLE);
        QCOMPARE(props::AllSlots(*f->record()), before);
        QCOMPARE(f->view->Modified, 0);
        QCOMPARE(label()->frameShadow(), QFrame::Sunken);
    }
};

QTEST_MAIN(TestLabelProperty)
#include "tst_labelproperty.moc"
