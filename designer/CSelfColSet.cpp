/*
 * Edits the name, width, editing type and drop-down options of one list column. The public members
 * carry the values both ways: OnInitDialog copies them into the widgets and OnOK copies them back
 * once every check has passed. A refused entry therefore leaves the caller's values alone.
 */
#include "designer/CSelfColSet.h"

#include "designer/IntegerEntry.h"
#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CSelfColSet::CSelfColSet(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("353"));
    setWindowTitle(QStringLiteral("列设置"));
    m_pName = new QLineEdit(this);
    m_pName->setObjectName(QStringLiteral("name"));
    m_pWidth = new QLineEdit(this);
    m_pWidth->setObjectName(QStringLiteral("width"));
    m_pType = new QComboBox(this);
    m_pType->setObjectName(QStringLiteral("type"));
    // The index is the ColType value, and OnOK tests for 3 by number, so 下拉 has to stay the fourth
    // item.
    m_pType->addItems({QStringLiteral("只读"), QStringLiteral("编辑"), QStringLiteral("选择"),
                       QStringLiteral("下拉")});
    m_pOptions = new QLineEdit(this);
    m_pOptions->setObjectName(QStringLiteral("options"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("列名称"), m_pName);
    form->addRow(QStringLiteral("列宽度"), m_pWidth);
    form->addRow(QStringLiteral("列类型"), m_pType);
    form->addRow(QStringLiteral("下拉选项"), m_pOptions);
    form->addRow(QString(), new QLabel(QStringLiteral("下拉选项以#分隔开"), this));
    const OkCancelRow buttons = MakeOkCancelRow(this);
    buttons.ok->setDefault(true);
    connect(buttons.ok, &QPushButton::clicked, this, &CSelfColSet::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.layout);
}

int CSelfColSet::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CSelfColSet::OnInitDialog()
{
    m_pName->setText(FieldText);
    m_pWidth->setText(QString::number(FieldWidth));
    // A type outside 0 to 3 selects nothing, and OnOK then asks for a type before it accepts.
    m_pType->setCurrentIndex(ColType >= 0 && ColType < m_pType->count() ? ColType : -1);
    m_pOptions->setText(SelStr);
}

void CSelfColSet::OnOK()
{
    // When the width can't be read as an integer, OnOK ends here with the dialog still open and no
    // member changed.
    int width = 0;
    if (!ReadIntegerEntry(m_pWidth, &width))
        return;
    const QString name = m_pName->text();
    const int type = m_pType->currentIndex();
    const QString options = m_pOptions->text();
    auto refuse = [this](const char *text) {
        platform::prompt().messageBox(this, QString::fromUtf8(text), QStringLiteral("提示"),
                                      platform::MB_OK);
    };
    if (type < 0)
        return refuse("请选择类型");
    if (name.isEmpty())
        return refuse("请输入列名");
    if (width <= 0)
        return refuse("请输入列宽");
    // Options are required for type 3 alone; with types 0 to 2 the text is stored as typed, empty
    // or not.
    if (type == 3 && options.isEmpty())
        return refuse("请输入下拉选项");
    FieldText = name;
    FieldWidth = width;
    ColType = type;
    SelStr = options;
    accept();
}
