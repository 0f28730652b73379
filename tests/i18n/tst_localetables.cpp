/*
 * Compares the compiled-in Chinese and English tables with lists written out here by hand. The key
 * list fixes which keys each table has, the quoted rows fix texts word for word, and the last
 * tests sweep whole tables for empty texts and stray markers. The tables are asked directly
 * through LocaleTable, without the fallback and filling that LanguageService adds, so a key
 * missing from one language shows as missing. Nothing is changed by any test, and their order does
 * not matter.
 */
#include "i18n/LocaleTable.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using pelmar::LocaleTable;

// Checks the compiled-in tables themselves: which keys each language has and
// the English texts that other parts of the program rely on word for word.
class TestLocaleTables : public QObject
{
    Q_OBJECT

private slots:
    // A key added to or removed from a table has to be changed in allKeys too, along with the
    // counts in this test and, for a key in one language only, the set of exceptions.
    void keySetsMatchTheKeyList();
    void englishQuotedTexts_data();
    void englishQuotedTexts();
    void chineseQuotedTexts_data();
    void chineseQuotedTexts();
    void placeholdersAreWhereCallersFillThem_data();
    void placeholdersAreWhereCallersFillThem();
    void noTextIsMissingOrUntranslated();
    void unknownLanguageHasNoTexts();
};

// Every key of the interface, in table order.
static const QStringList allKeys = {
    u"52"_s, u"53"_s, u"60"_s, u"91"_s, u"102"_s, u"104"_s, u"105"_s, u"106"_s, u"107"_s, u"108"_s,
    u"109"_s, u"126"_s, u"127"_s, u"128"_s, u"129"_s, u"130"_s, u"131"_s, u"132"_s, u"133"_s,
    u"134"_s, u"135"_s, u"136"_s, u"137"_s, u"138"_s, u"139"_s, u"140"_s, u"141"_s, u"142"_s,
    u"143"_s, u"202"_s, u"210"_s, u"211"_s, u"501"_s, u"502"_s, u"503"_s, u"505"_s, u"506"_s,
    u"510"_s, u"511"_s, u"512"_s, u"513"_s, u"514"_s, u"521"_s, u"525"_s, u"526"_s, u"530"_s,
    u"531"_s, u"532"_s, u"533"_s, u"534"_s, u"535"_s, u"536"_s, u"537"_s, u"538"_s, u"616"_s,
    u"617"_s, u"618"_s, u"650"_s, u"651"_s, u"10_name"_s, u"12_tip"_s, u"13_tip"_s, u"51_set"_s,
    u"55_key"_s, u"101_mouse"_s, u"110_dpi"_s, u"123_disable"_s, u"124_media"_s, u"500_custom"_s,
    u"520_stop"_s, u"addDevice"_s, u"operationing"_s, u"findDevice"_s, u"shooting"_s,
    u"highPrecision"_s, u"addDpiTitle"_s, u"dpiPlaceholder"_s, u"customColor"_s, u"hexValue"_s,
    u"colorPreview"_s, u"confirm"_s, u"loading"_s, u"myEquipment"_s, u"instructionsBtn"_s,
    u"instructions"_s, u"createSuccess"_s, u"createConfig"_s, u"createConfigName"_s,
    u"createConfigTip"_s, u"enterConfigName"_s, u"import"_s, u"importFail"_s, u"importSuccess"_s,
    u"failTypeError"_s, u"maxLimit"_s, u"onboardConfig"_s, u"noAllowDel"_s, u"errorType"_s,
    u"notApplicable"_s, u"parsingFailure"_s, u"isHave"_s, u"lengthLimit"_s, u"haveSameName"_s,
    u"lengthNotAllowEmpty"_s, u"sureDelPre"_s, u"sureDelAfter"_s, u"leftBtnNoChange"_s,
    u"rename"_s, u"export"_s, u"delete"_s, u"deleteSuccess"_s, u"succeededRename"_s,
    u"delConfigFile"_s, u"keySetting"_s, u"dpiSetting"_s, u"dpiLevel"_s, u"dpi_updated"_s,
    u"dpi_value_restored_to_default"_s, u"dpi_and_reportrate"_s, u"performanceSetting"_s,
    u"otherSetting"_s, u"charging"_s, u"wiredConnect"_s, u"2.4GConnect"_s, u"sufficientCharge"_s,
    u"restAllDefault"_s, u"tips"_s, u"restAllDefaultComfirm"_s, u"comingSoon"_s, u"systemKey"_s,
    u"keyboardKey"_s, u"order"_s, u"recordMacro"_s, u"insertMouseButton"_s,
    u"insertKeyboardKeys"_s, u"insertDelayTime"_s, u"fireKey"_s, u"systemAssignTip"_s,
    u"keyAssignTip"_s, u"orderAssignTip"_s, u"macroAssignTip"_s, u"fireKeyTip1"_s,
    u"fireKeyTip2"_s, u"fireKeyText1"_s, u"fireKeyText2"_s, u"fireKeyText3"_s, u"fireKeyBtn"_s,
    u"fireKeySelectFirst"_s, u"fireKeyNotLeftBtn"_s, u"fireKeyConfigSuccess"_s,
    u"fireKeyConfigFail"_s, u"mouse"_s, u"leftButton"_s, u"rightButton"_s, u"middleButton"_s,
    u"forward"_s, u"backward"_s, u"scrollUp"_s, u"restoreDefault"_s, u"haveSet"_s,
    u"scrollDown"_s, u"cut"_s, u"copy"_s, u"paste"_s, u"multimedia"_s, u"playPause"_s, u"mute"_s,
    u"stopPlaying"_s, u"previousTrack"_s, u"nextTrack"_s, u"volumeUp"_s, u"volumeDown"_s,
    u"system"_s, u"screenBrightnessUp"_s, u"screenBrightnessDown"_s, u"browserHomePage"_s,
    u"browserRefresh"_s, u"browserStop"_s, u"browserForward"_s, u"browserBackward"_s,
    u"browserFavorite"_s, u"browserSearch"_s, u"calculator"_s, u"myComputer"_s, u"mailbox"_s,
    u"keyboard"_s, u"edit"_s, u"zoomOut"_s, u"restore"_s, u"zoomIn"_s, u"resetting"_s,
    u"selectAll"_s, u"new"_s, u"undo"_s, u"open"_s, u"newItem"_s, u"closeItem"_s,
    u"navigation"_s, u"retreat"_s, u"forwardLead"_s, u"windows"_s, u"taskbar"_s,
    u"hideShowDesktop"_s, u"openNarrator"_s, u"cycleTaskbarApps"_s, u"actionCenter"_s,
    u"fileExplorer"_s, u"windowsSettingsCenter"_s, u"lockScreen"_s, u"projectToOtherDevices"_s,
    u"jumpToTray"_s, u"launchXboxGameBar"_s, u"run"_s, u"search"_s, u"displaySettings"_s,
    u"easyMenu"_s, u"emojiPanel"_s, u"magnifier"_s, u"efficiency"_s, u"taskManager"_s,
    u"startMenu"_s, u"appSwitcher"_s, u"endApp"_s, u"switchToNextApp"_s, u"other"_s,
    u"forbidden"_s, u"dpi"_s, u"dpiSwitch"_s, u"newMacro"_s, u"restDefaultSetting"_s,
    u"currentDpi"_s, u"slow"_s, u"fast"_s, u"dpiTips"_s, u"rippleControl"_s,
    u"rippleControlTip"_s, u"motionSyncTip"_s, u"sleepSetting"_s, u"sleepTip"_s, u"minute"_s,
    u"neverSleep"_s, u"pollingRateSetting"_s, u"pollingTip"_s, u"keyDebounceTime"_s,
    u"keyDebounceTimeTip"_s, u"milliseconds"_s, u"lODSilentHeight"_s, u"lODSilentHeightTip"_s,
    u"wakeUp"_s, u"wakeUpTip"_s, u"moveWakeUp"_s, u"clickWakeUp"_s, u"sensorSetting"_s,
    u"lineCorrection"_s, u"lineCorrectionTip"_s, u"moveLight"_s, u"moveLightTip"_s,
    u"upMoveLight"_s, u"downMoveLight"_s, u"modeSetting"_s, u"esportsMode"_s, u"esportsModeTip"_s,
    u"rollerDirection"_s, u"rollerDirectionTip"_s, u"lightSetting"_s, u"lightSettingTip"_s,
    u"wave"_s, u"neonLight"_s, u"touringFlash"_s, u"yoyoBall"_s, u"unidirectionalFlashing"_s,
    u"circularBreathing"_s, u"turnOffTheLight"_s, u"red"_s, u"green"_s, u"blue"_s, u"cyan"_s,
    u"yellow"_s, u"purple"_s, u"white"_s, u"forwardDirection"_s, u"reverseDirection"_s,
    u"mouseFirmwareVersion"_s, u"usbNotConnected"_s, u"noNeedUpdate"_s, u"latest"_s,
    u"upgradeNow"_s, u"toBeConnected"_s, u"receiverFirmwareVersion"_s, u"latestVersion"_s,
    u"pleaseUpdate"_s, u"2.4gNotConnected"_s, u"restoreFactorySetting"_s, u"restoreFactoryTip"_s,
    u"factoryRecovery"_s, u"firmwareVersion"_s, u"upDateFirmware"_s, u"mouseReset"_s,
    u"resetConfirm"_s, u"ok"_s, u"macroName"_s, u"pleaseEnter"_s, u"selectMacroType"_s,
    u"cycleWhileHolding"_s, u"cycleWhileHoldingTip"_s, u"loopOtherKeysPressed"_s,
    u"loopOtherKeysPressedTip"_s, u"loopSameKeysPressed"_s, u"loopSameKeysPressedTip"_s,
    u"cyclicRepetition"_s, u"onceMacro"_s, u"save"_s, u"reset"_s, u"saveExit"_s, u"directExit"_s,
    u"cancel"_s, u"exitMacro"_s, u"createType"_s, u"standardDelay"_s, u"startRecording"_s,
    u"stopRecording"_s, u"continueRecording"_s, u"isSave"_s, u"saveSuccess"_s, u"saveFail"_s,
    u"resetMarco"_s, u"haveReset"_s, u"lessThan"_s, u"111_dpiadd"_s, u"111_dpisubtract"_s,
    u"light"_s,
};

// Equal entries collapse into one, which is what lets the caller find a key listed twice. The
// order of the list is lost, so the comparisons do not depend on table order.
static QSet<QString> toSet(const QStringList &list)
{
    return {list.cbegin(), list.cend()};
}

// Starts from the list of all keys and takes away what each language lacks: 331 less the three
// Chinese-only keys leaves 328 for English, and 331 less the one English-only key leaves 330 for
// Chinese.
void TestLocaleTables::keySetsMatchTheKeyList()
{
    // The two counts work together. A key written twice in place of another would keep the list at
    // 331 entries but bring the set down to 330.
    QCOMPARE(allKeys.size(), 331);
    QCOMPARE(toSet(allKeys).size(), 331);

    // These are the keys for which an English lookup through LanguageService ends in the Chinese
    // text.
    const QSet<QString> chineseOnly = {u"111_dpiadd"_s, u"111_dpisubtract"_s, u"light"_s};
    const QSet<QString> englishOnly = {u"loading"_s};

    // Set equality works in both directions: a key missing from the table fails, and so does one
    // that the list does not know.
    QCOMPARE(toSet(LocaleTable::forLanguage(u"en_US"_s).keys()), toSet(allKeys) - chineseOnly);
    QCOMPARE(toSet(LocaleTable::forLanguage(u"zh_CN"_s).keys()), toSet(allKeys) - englishOnly);
    // The sizes are asked for separately because the sets above would hide a key that a table held
    // twice.
    QCOMPARE(LocaleTable::forLanguage(u"en_US"_s).size(), 328);
    QCOMPARE(LocaleTable::forLanguage(u"zh_CN"_s).size(), 330);
}

// Every English text that the screens, toasts and key tables quote.
void TestLocaleTables::englishQuotedTexts_data()
{
    // The row name is the key itself, so a failure names the text at once. A key without a row,
    // such as 53, is still checked for being present, not empty and free of markers, but its
    // wording may change unnoticed.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("52") << u"52"_s << u"Lighting Settings"_s;
    // The numbered keys and the named ones are separate entries, even where they mean the same
    // button: 102 reads "Left Button" and leftButton "Left button". One cannot stand in for the
    // other without changing what is shown.
    QTest::newRow("102") << u"102"_s << u"Left Button"_s;
    QTest::newRow("104") << u"104"_s << u"Right Button"_s;
    QTest::newRow("105") << u"105"_s << u"Middle Button"_s;
    QTest::newRow("106") << u"106"_s << u"Forward"_s;
    QTest::newRow("107") << u"107"_s << u"Backward"_s;
    // Starts with a small letter, while scrollUp has the same words with a capital. The comparison
    // is case-sensitive, so the two rows must stay different.
    QTest::newRow("108") << u"108"_s << u"scroll wheel up"_s;
    QTest::newRow("109") << u"109"_s << u"scroll wheel down"_s;
    // The sign is set off by a space. The same text is expected for volumeUp, and 127 and
    // volumeDown form the matching pair.
    QTest::newRow("126") << u"126"_s << u"Volume +"_s;
    QTest::newRow("127") << u"127"_s << u"Volume -"_s;
    QTest::newRow("128") << u"128"_s << u"Mute"_s;
    QTest::newRow("129") << u"129"_s << u"Play/Pause"_s;
    QTest::newRow("130") << u"130"_s << u"Stop"_s;
    // Says "Track", where the named key previousTrack says "song".
    QTest::newRow("131") << u"131"_s << u"Previous Track"_s;
    QTest::newRow("132") << u"132"_s << u"Next Track"_s;
    QTest::newRow("133") << u"133"_s << u"Multimedia"_s;
    // Only "Home", without the "Browser - " that begins the next six rows; browserHomePage has the
    // long form.
    QTest::newRow("134") << u"134"_s << u"Home"_s;
    QTest::newRow("135") << u"135"_s << u"Browser - Refresh"_s;
    QTest::newRow("136") << u"136"_s << u"Browser - Stop"_s;
    QTest::newRow("137") << u"137"_s << u"Browser - Forward"_s;
    QTest::newRow("138") << u"138"_s << u"Browser - Backward"_s;
    // The named key browserFavorite has a different last word, "Favor", so the two rows cannot be
    // merged.
    QTest::newRow("139") << u"139"_s << u"Browser - Favorites"_s;
    QTest::newRow("140") << u"140"_s << u"Browser - Search"_s;
    QTest::newRow("141") << u"141"_s << u"Calculator"_s;
    QTest::newRow("142") << u"142"_s << u"My Computer"_s;
    // The named key mailbox reads "Mailbox" instead.
    QTest::newRow("143") << u"143"_s << u"Email"_s;
    // recordMacro has this same text. Texts are not unique within a table, so a key cannot be
    // found back from the text shown.
    QTest::newRow("530") << u"530"_s << u"Macro"_s;
    QTest::newRow("13_tip") << u"13_tip"_s << u"Only supports Chrome and Edge browsers"_s;
    QTest::newRow("101_mouse") << u"101_mouse"_s << u"Mouse Function"_s;
    // Three keys read just "DPI" in English: this one, dpiSetting and dpi. Their Chinese texts may
    // still differ, as dpiSetting does with "DPI设置".
    QTest::newRow("110_dpi") << u"110_dpi"_s << u"DPI"_s;
    QTest::newRow("123_disable") << u"123_disable"_s << u"Disable"_s;
    QTest::newRow("124_media") << u"124_media"_s << u"Multimedia Keys"_s;
    QTest::newRow("addDevice") << u"addDevice"_s << u"Add new device"_s;
    // The dots are three full stops, here and in loading, and not the single ellipsis character,
    // which would fail the comparison.
    QTest::newRow("operationing") << u"operationing"_s << u"Operating..."_s;
    // The table hands out the marker unfilled. Putting the count in is the work of
    // LanguageService, which turns this text into "Found 1 devices" for a count of 1, with no
    // singular form.
    QTest::newRow("findDevice") << u"findDevice"_s << u"Found {{count}} devices"_s;
    // The one key that only English has; the Chinese table must not contain it, as
    // keySetsMatchTheKeyList() checks.
    QTest::newRow("loading") << u"loading"_s << u"Loading..."_s;
    QTest::newRow("myEquipment") << u"myEquipment"_s << u"My device"_s;
    QTest::newRow("createSuccess") << u"createSuccess"_s << u"Configuration created successfully"_s;
    // The short form, which the key new shares; createConfigName in the next but one sense carries
    // the full "Create configuration".
    QTest::newRow("createConfig") << u"createConfig"_s << u"Create"_s;
    QTest::newRow("createConfigName") << u"createConfigName"_s << u"Create configuration"_s;
    QTest::newRow("createConfigTip") << u"createConfigTip"_s << u"A configuration scheme will be replicated based on the currently selected one."_s;
    QTest::newRow("enterConfigName") << u"enterConfigName"_s << u"Please enter the configuration scheme name"_s;
    QTest::newRow("import") << u"import"_s << u"Import"_s;
    QTest::newRow("importFail") << u"importFail"_s << u"Import fail"_s;
    QTest::newRow("importSuccess") << u"importSuccess"_s << u"Import successful"_s;
    QTest::newRow("failTypeError") << u"failTypeError"_s << u"Fail type error"_s;
    QTest::newRow("maxLimit") << u"maxLimit"_s << u"Max limit"_s;
    QTest::newRow("onboardConfig") << u"onboardConfig"_s << u"Onboard configuration"_s;
    // The apostrophe is a plain one. The LanguageService tests use this text to show that rich()
    // leaves a quote in a table text unescaped.
    QTest::newRow("noAllowDel") << u"noAllowDel"_s << u"Can't delete in-use configuration schemes"_s;
    QTest::newRow("errorType") << u"errorType"_s << u"Error type"_s;
    QTest::newRow("notApplicable") << u"notApplicable"_s << u"Not applicable"_s;
    QTest::newRow("isHave") << u"isHave"_s << u"IsHave"_s;
    // The range 1-20 is written into the text, with no marker to fill. Another limit would need a
    // new text in the table and in this row.
    QTest::newRow("lengthLimit") << u"lengthLimit"_s << u"Configuration name length should be 1-20 characters"_s;
    QTest::newRow("haveSameName") << u"haveSameName"_s << u"The name already exists, please re-enter"_s;
    QTest::newRow("lengthNotAllowEmpty") << u"lengthNotAllowEmpty"_s << u"The name cannot be left blank"_s;
    QTest::newRow("leftBtnNoChange") << u"leftBtnNoChange"_s << u"Left button modification not allowed"_s;
    QTest::newRow("rename") << u"rename"_s << u"Rename"_s;
    QTest::newRow("export") << u"export"_s << u"Export"_s;
    QTest::newRow("delete") << u"delete"_s << u"Delete"_s;
    QTest::newRow("deleteSuccess") << u"deleteSuccess"_s << u"Deleted"_s;
    QTest::newRow("succeededRename") << u"succeededRename"_s << u"Name modification successful"_s;
    QTest::newRow("delConfigFile") << u"delConfigFile"_s << u"Delete config file"_s;
    QTest::newRow("keySetting") << u"keySetting"_s << u"Key remapping"_s;
    QTest::newRow("dpiSetting") << u"dpiSetting"_s << u"DPI"_s;
    QTest::newRow("dpi_updated") << u"dpi_updated"_s << u"Mouse information has been updated"_s;
    // Three markers parted by two line breaks. The breaks are part of the table text: plain()
    // keeps them and rich() turns them into <br/>, so taking them out here would also fail the
    // LanguageService rows for this key.
    QTest::newRow("dpi_and_reportrate") << u"dpi_and_reportrate"_s << u"DPI level:{{valueLevel}}\nDPI value:{{value}}\nRate of return:{{rate}}"_s;
    QTest::newRow("performanceSetting") << u"performanceSetting"_s << u"Performance"_s;
    QTest::newRow("otherSetting") << u"otherSetting"_s << u"Others"_s;
    QTest::newRow("charging") << u"charging"_s << u"Charging"_s;
    QTest::newRow("wiredConnect") << u"wiredConnect"_s << u"Wired"_s;
    // The dot is an ordinary character of the key. A lookup that split keys at dots would not find
    // this entry.
    QTest::newRow("2.4GConnect") << u"2.4GConnect"_s << u"2.4G"_s;
    QTest::newRow("sufficientCharge") << u"sufficientCharge"_s << u"Sufficient power"_s;
    // One of four similar texts under separate keys: restoreDefault reads "Restore defaults",
    // restDefaultSetting "Restore default settings" and restoreFactorySetting "Restore factory
    // settings".
    QTest::newRow("restAllDefault") << u"restAllDefault"_s << u"Reset to default"_s;
    QTest::newRow("tips") << u"tips"_s << u"Prompt"_s;
    // Close in wording to resetConfirm, which has the question and the warning the other way
    // round. They are two entries, and a change to one does not reach the other.
    QTest::newRow("restAllDefaultComfirm") << u"restAllDefaultComfirm"_s << u"Are you sure you want to restore factory settings?This operation will clear all settings."_s;
    QTest::newRow("systemKey") << u"systemKey"_s << u"System"_s;
    QTest::newRow("keyboardKey") << u"keyboardKey"_s << u"Keyboard"_s;
    QTest::newRow("order") << u"order"_s << u"Instruction"_s;
    QTest::newRow("recordMacro") << u"recordMacro"_s << u"Macro"_s;
    QTest::newRow("insertMouseButton") << u"insertMouseButton"_s << u"Insert mouse button"_s;
    QTest::newRow("insertKeyboardKeys") << u"insertKeyboardKeys"_s << u"Insert keyboard keys"_s;
    QTest::newRow("insertDelayTime") << u"insertDelayTime"_s << u"Insert delay time"_s;
    QTest::newRow("fireKey") << u"fireKey"_s << u"Fire key"_s;
    QTest::newRow("systemAssignTip") << u"systemAssignTip"_s << u"Drag or click the system button to the target device button for allocation"_s;
    QTest::newRow("keyAssignTip") << u"keyAssignTip"_s << u"Drag or click keyboard keys to target device keys for allocation"_s;
    QTest::newRow("orderAssignTip") << u"orderAssignTip"_s << u"Drag or click the command to the target device button for allocation"_s;
    QTest::newRow("macroAssignTip") << u"macroAssignTip"_s << u"Drag or click the macro to the target device button for allocation"_s;
    QTest::newRow("mouse") << u"mouse"_s << u"Mouse"_s;
    QTest::newRow("leftButton") << u"leftButton"_s << u"Left button"_s;
    QTest::newRow("rightButton") << u"rightButton"_s << u"Right button"_s;
    QTest::newRow("middleButton") << u"middleButton"_s << u"Middle button"_s;
    // Four keys read "Forward" in English: 106, forward, forwardLead and forwardDirection. Each
    // has its own row, so that changing one of them is noticed.
    QTest::newRow("forward") << u"forward"_s << u"Forward"_s;
    QTest::newRow("backward") << u"backward"_s << u"Backward"_s;
    QTest::newRow("scrollUp") << u"scrollUp"_s << u"Scroll wheel up"_s;
    QTest::newRow("restoreDefault") << u"restoreDefault"_s << u"Restore defaults"_s;
    QTest::newRow("haveSet") << u"haveSet"_s << u"Have set"_s;
    QTest::newRow("scrollDown") << u"scrollDown"_s << u"Scroll wheel down"_s;
    QTest::newRow("cut") << u"cut"_s << u"Cut"_s;
    QTest::newRow("copy") << u"copy"_s << u"Copy"_s;
    QTest::newRow("paste") << u"paste"_s << u"Paste"_s;
    QTest::newRow("multimedia") << u"multimedia"_s << u"Multimedia"_s;
    QTest::newRow("playPause") << u"playPause"_s << u"Play/Pause"_s;
    QTest::newRow("mute") << u"mute"_s << u"Mute"_s;
    QTest::newRow("stopPlaying") << u"stopPlaying"_s << u"Stop"_s;
    QTest::newRow("previousTrack") << u"previousTrack"_s << u"Previous song"_s;
    // Written with a capital S, unlike the "Previous song" of the row above.
    QTest::newRow("nextTrack") << u"nextTrack"_s << u"Next Song"_s;
    QTest::newRow("volumeUp") << u"volumeUp"_s << u"Volume +"_s;
    QTest::newRow("volumeDown") << u"volumeDown"_s << u"Volume -"_s;
    QTest::newRow("system") << u"system"_s << u"System"_s;
    QTest::newRow("screenBrightnessUp") << u"screenBrightnessUp"_s << u"Screen brightness +"_s;
    QTest::newRow("screenBrightnessDown") << u"screenBrightnessDown"_s << u"Screen brightness -"_s;
    QTest::newRow("browserHomePage") << u"browserHomePage"_s << u"Browser - Home Page"_s;
    QTest::newRow("browserRefresh") << u"browserRefresh"_s << u"Browser - Refresh"_s;
    QTest::newRow("browserStop") << u"browserStop"_s << u"Browser - Stop"_s;
    QTest::newRow("browserForward") << u"browserForward"_s << u"Browser - Forward"_s;
    QTest::newRow("browserBackward") << u"browserBackward"_s << u"Browser - Backward"_s;
    QTest::newRow("browserFavorite") << u"browserFavorite"_s << u"Browser - Favor"_s;
    QTest::newRow("browserSearch") << u"browserSearch"_s << u"Browser - Search"_s;
    QTest::newRow("calculator") << u"calculator"_s << u"Calculator"_s;
    QTest::newRow("myComputer") << u"myComputer"_s << u"My computer"_s;
    QTest::newRow("mailbox") << u"mailbox"_s << u"Mailbox"_s;
    QTest::newRow("keyboard") << u"keyboard"_s << u"Keyboard"_s;
    QTest::newRow("edit") << u"edit"_s << u"Edit"_s;
    QTest::newRow("zoomOut") << u"zoomOut"_s << u"Zoom out"_s;
    QTest::newRow("restore") << u"restore"_s << u"Restore"_s;
    QTest::newRow("zoomIn") << u"zoomIn"_s << u"Zoom in"_s;
    // Reads the same as the key reset, although the two are separate entries.
    QTest::newRow("resetting") << u"resetting"_s << u"Reset"_s;
    QTest::newRow("selectAll") << u"selectAll"_s << u"Select all"_s;
    QTest::newRow("new") << u"new"_s << u"Create"_s;
    QTest::newRow("undo") << u"undo"_s << u"Undo"_s;
    QTest::newRow("open") << u"open"_s << u"Open"_s;
    QTest::newRow("newItem") << u"newItem"_s << u"New item"_s;
    QTest::newRow("closeItem") << u"closeItem"_s << u"Close item"_s;
    QTest::newRow("navigation") << u"navigation"_s << u"Navigation"_s;
    // The other direction of the pair is forwardLead, in the next row. backward is a different key
    // and reads "Backward".
    QTest::newRow("retreat") << u"retreat"_s << u"Back"_s;
    QTest::newRow("forwardLead") << u"forwardLead"_s << u"Forward"_s;
    QTest::newRow("taskbar") << u"taskbar"_s << u"Taskbar"_s;
    QTest::newRow("hideShowDesktop") << u"hideShowDesktop"_s << u"Hide/Show desktop"_s;
    QTest::newRow("openNarrator") << u"openNarrator"_s << u"Open navigation"_s;
    QTest::newRow("cycleTaskbarApps") << u"cycleTaskbarApps"_s << u"Cycle taskbar Apps"_s;
    QTest::newRow("actionCenter") << u"actionCenter"_s << u"Action center"_s;
    QTest::newRow("fileExplorer") << u"fileExplorer"_s << u"File explorer"_s;
    QTest::newRow("windowsSettingsCenter") << u"windowsSettingsCenter"_s << u"Windows settings center"_s;
    QTest::newRow("lockScreen") << u"lockScreen"_s << u"Lock screen"_s;
    QTest::newRow("projectToOtherDevices") << u"projectToOtherDevices"_s << u"Cast screen to other devices"_s;
    // The leading space belongs to the expected text. The comparison is exact, so trimming the
    // text in the table or in this row alone would fail.
    QTest::newRow("jumpToTray") << u"jumpToTray"_s << u" Jump to tray"_s;
    QTest::newRow("launchXboxGameBar") << u"launchXboxGameBar"_s << u"Start Xbox game bar"_s;
    QTest::newRow("run") << u"run"_s << u"Run"_s;
    QTest::newRow("search") << u"search"_s << u"Search"_s;
    QTest::newRow("displaySettings") << u"displaySettings"_s << u"Display settings"_s;
    QTest::newRow("easyMenu") << u"easyMenu"_s << u"Simple menu"_s;
    QTest::newRow("emojiPanel") << u"emojiPanel"_s << u"Emoji box"_s;
    QTest::newRow("magnifier") << u"magnifier"_s << u"Magnifier"_s;
    QTest::newRow("efficiency") << u"efficiency"_s << u"Efficiency"_s;
    QTest::newRow("taskManager") << u"taskManager"_s << u"Task manager"_s;
    QTest::newRow("startMenu") << u"startMenu"_s << u"Start menu"_s;
    QTest::newRow("appSwitcher") << u"appSwitcher"_s << u"App switching"_s;
    QTest::newRow("endApp") << u"endApp"_s << u"End App"_s;
    QTest::newRow("switchToNextApp") << u"switchToNextApp"_s << u"Switch to next app"_s;
    // The same text as otherSetting.
    QTest::newRow("other") << u"other"_s << u"Others"_s;
    // The same text as 123_disable; the key name does not appear in what is shown.
    QTest::newRow("forbidden") << u"forbidden"_s << u"Disable"_s;
    QTest::newRow("dpi") << u"dpi"_s << u"DPI"_s;
    QTest::newRow("dpiSwitch") << u"dpiSwitch"_s << u"DPI switch"_s;
    QTest::newRow("newMacro") << u"newMacro"_s << u"Create macro"_s;
    QTest::newRow("restDefaultSetting") << u"restDefaultSetting"_s << u"Restore default settings"_s;
    QTest::newRow("currentDpi") << u"currentDpi"_s << u"Current DPI"_s;
    QTest::newRow("slow") << u"slow"_s << u"Slow"_s;
    QTest::newRow("fast") << u"fast"_s << u"Fast"_s;
    QTest::newRow("dpiTips") << u"dpiTips"_s << u"DPI indicates mouse sensitivity. Use the DPI button to adjust swiftly."_s;
    QTest::newRow("rippleControl") << u"rippleControl"_s << u"Waveform control"_s;
    QTest::newRow("rippleControlTip") << u"rippleControlTip"_s << u"The mouse will perform algorithm adjustments at high speeds to eliminate wave-like jitters"_s;
    QTest::newRow("motionSyncTip") << u"motionSyncTip"_s << u"The accuracy of the sensor refresh cycle and the discreteness of the sensor movement data"_s;
    QTest::newRow("sleepSetting") << u"sleepSetting"_s << u"Hibernate setting"_s;
    QTest::newRow("sleepTip") << u"sleepTip"_s << u"After being idle for a specified time in 2.4G and Bluetooth modes, the device will automatically enter sleep mode."_s;
    // The plural, in small letters and without a marker, so the table itself has no place for a
    // number in this text.
    QTest::newRow("minute") << u"minute"_s << u"minutes"_s;
    QTest::newRow("neverSleep") << u"neverSleep"_s << u"Never sleep"_s;
    QTest::newRow("pollingRateSetting") << u"pollingRateSetting"_s << u"Polling rate setting"_s;
    QTest::newRow("pollingTip") << u"pollingTip"_s << u"A higher mouse polling rate can reduce the impact of input lag"_s;
    QTest::newRow("keyDebounceTime") << u"keyDebounceTime"_s << u"Key debounce time"_s;
    QTest::newRow("milliseconds") << u"milliseconds"_s << u"milliseconds"_s;
    QTest::newRow("lODSilentHeight") << u"lODSilentHeight"_s << u"LOD Silent Height"_s;
    QTest::newRow("lODSilentHeightTip") << u"lODSilentHeightTip"_s << u"The distance the mouse stops moving when it leaves the desktop"_s;
    QTest::newRow("wakeUp") << u"wakeUp"_s << u"Wake-up method"_s;
    QTest::newRow("wakeUpTip") << u"wakeUpTip"_s << u"When the mouse is in sleep mode, wake it up by moving or clicking"_s;
    QTest::newRow("moveWakeUp") << u"moveWakeUp"_s << u"Move wake-up"_s;
    QTest::newRow("clickWakeUp") << u"clickWakeUp"_s << u"Click wake-up"_s;
    QTest::newRow("sensorSetting") << u"sensorSetting"_s << u"Sensor setting"_s;
    QTest::newRow("lineCorrection") << u"lineCorrection"_s << u"Line correction"_s;
    QTest::newRow("lineCorrectionTip") << u"lineCorrectionTip"_s << u"The mouse will make linear corrections when moving"_s;
    // Present but empty. The comparison wraps this empty text in an optional, so a table without
    // the key would fail the row rather than pass as empty.
    QTest::newRow("moveLight") << u"moveLight"_s << u""_s;
    QTest::newRow("modeSetting") << u"modeSetting"_s << u"Mode setting"_s;
    QTest::newRow("esportsMode") << u"esportsMode"_s << u"eSports mode"_s;
    QTest::newRow("rollerDirection") << u"rollerDirection"_s << u"Roller direction setting"_s;
    QTest::newRow("rollerDirectionTip") << u"rollerDirectionTip"_s << u"Switch the functions of mouse wheel up and mouse wheel down"_s;
    QTest::newRow("forwardDirection") << u"forwardDirection"_s << u"Forward"_s;
    QTest::newRow("reverseDirection") << u"reverseDirection"_s << u"Reverse"_s;
    QTest::newRow("restoreFactorySetting") << u"restoreFactorySetting"_s << u"Restore factory settings"_s;
    QTest::newRow("restoreFactoryTip") << u"restoreFactoryTip"_s << u"All settings will be restored to factory defaults, please proceed with caution"_s;
    QTest::newRow("factoryRecovery") << u"factoryRecovery"_s << u"Restore"_s;
    QTest::newRow("mouseReset") << u"mouseReset"_s << u"Mouse reset"_s;
    QTest::newRow("resetConfirm") << u"resetConfirm"_s << u"This operation will clear all settings. Are you sure you want to restore factory settings?"_s;
    // Reads "Confirm" although the key is ok. There is also a key named confirm, which has no row
    // here, so the two are easy to mix up.
    QTest::newRow("ok") << u"ok"_s << u"Confirm"_s;
    QTest::newRow("macroName") << u"macroName"_s << u"Naming the macro"_s;
    QTest::newRow("pleaseEnter") << u"pleaseEnter"_s << u"After entering the name, press the Enter key to create the macro name"_s;
    QTest::newRow("selectMacroType") << u"selectMacroType"_s << u"Please select the type of macro to create"_s;
    QTest::newRow("cycleWhileHolding") << u"cycleWhileHolding"_s << u"Hold down to the loop"_s;
    QTest::newRow("cycleWhileHoldingTip") << u"cycleWhileHoldingTip"_s << u"Pressing the key will continuously execute the macro, releasing it stops"_s;
    QTest::newRow("loopOtherKeysPressed") << u"loopOtherKeysPressed"_s << u"Loop until another key is pressed"_s;
    QTest::newRow("loopOtherKeysPressedTip") << u"loopOtherKeysPressedTip"_s << u"Loop until another key is pressed The macro will keep repeating until another key is pressed to turn it off"_s;
    QTest::newRow("loopSameKeysPressed") << u"loopSameKeysPressed"_s << u"Loop until the same key is pressed"_s;
    QTest::newRow("loopSameKeysPressedTip") << u"loopSameKeysPressedTip"_s << u"The macro will continue to repeat until the key is pressed to turn it off"_s;
    QTest::newRow("cyclicRepetition") << u"cyclicRepetition"_s << u"Repeatedly loop"_s;
    QTest::newRow("onceMacro") << u"onceMacro"_s << u"Press to execute the macro, and press again to repeat 1 time"_s;
    QTest::newRow("save") << u"save"_s << u"Save"_s;
    QTest::newRow("reset") << u"reset"_s << u"Reset"_s;
    QTest::newRow("saveExit") << u"saveExit"_s << u"Save and exit"_s;
    QTest::newRow("directExit") << u"directExit"_s << u"Exit directly"_s;
    QTest::newRow("cancel") << u"cancel"_s << u"Cancel"_s;
    QTest::newRow("exitMacro") << u"exitMacro"_s << u"Exit Macro"_s;
    QTest::newRow("createType") << u"createType"_s << u"Create type"_s;
    QTest::newRow("standardDelay") << u"standardDelay"_s << u"Standard delay"_s;
    // The three recording keys read "Record", "Pause" and "Resume". The text of stopRecording is
    // therefore "Pause" and not "Stop", which belongs to 130 and stopPlaying.
    QTest::newRow("startRecording") << u"startRecording"_s << u"Record"_s;
    QTest::newRow("stopRecording") << u"stopRecording"_s << u"Pause"_s;
    QTest::newRow("continueRecording") << u"continueRecording"_s << u"Resume"_s;
    QTest::newRow("isSave") << u"isSave"_s << u"Do you want to save the recording of the macro?"_s;
    QTest::newRow("saveSuccess") << u"saveSuccess"_s << u"Save successful"_s;
    QTest::newRow("saveFail") << u"saveFail"_s << u"Save fail"_s;
    QTest::newRow("resetMarco") << u"resetMarco"_s << u"Are you sure you want to reset? This action will clear the recorded macros"_s;
    QTest::newRow("haveReset") << u"haveReset"_s << u"Has been reset"_s;
    // The marker stands for the whole value, sign included: the LanguageService rows pass "5%" and
    // expect "Less than 5%".
    QTest::newRow("lessThan") << u"lessThan"_s << u"Less than {{val}}"_s;
}

void TestLocaleTables::englishQuotedTexts()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    // text() returns an optional, and the expected text is wrapped in one to match. A missing key
    // is then a failure of its own kind and is not taken for an empty text.
    QCOMPARE(LocaleTable::forLanguage(u"en_US"_s).text(key), std::optional<QString>(text));
}

// Only a few Chinese texts are quoted: those that a lookup fills or falls back to, and those that
// differ from English in a way worth fixing. The others are checked only for being present, not
// empty and free of stray markers.
void TestLocaleTables::chineseQuotedTexts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    // The marker stands in the middle of the sentence here and after the first word in English, so
    // the value has to be placed by the marker's name and not by a fixed position.
    QTest::newRow("findDevice") << u"findDevice"_s << u"当前发现 {{count}} 个设备"_s;
    // Differs from the plain "DPI" of the English table, which is why the LanguageService tests
    // use this key to tell the two tables apart.
    QTest::newRow("dpiSetting") << u"dpiSetting"_s << u"DPI设置"_s;
    // The English entry for this key is empty on purpose. This text must not show through there,
    // which the LanguageService lookup rows check.
    QTest::newRow("moveLight") << u"moveLight"_s << u"灯光开启方式"_s;
    // This key and the next two are missing from the English table, so these texts are also what
    // an English interface shows. Only the two DPI texts read the same to both audiences.
    QTest::newRow("111_dpiadd") << u"111_dpiadd"_s << u"DPI +"_s;
    QTest::newRow("111_dpisubtract") << u"111_dpisubtract"_s << u"DPI -"_s;
    QTest::newRow("light") << u"light"_s << u"灯光"_s;
    // LanguageService::onboardProfileNames() must contain this text and the English one. A new
    // wording in the table has to be carried over to that list.
    QTest::newRow("onboardConfig") << u"onboardConfig"_s << u"板载配置"_s;
    // The fixed placeholder of the macro name editor reads the same.
    QTest::newRow("macroName") << u"macroName"_s << u"为宏命名"_s;
}

void TestLocaleTables::chineseQuotedTexts()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    // Asks the Chinese table itself, with no fallback in between, so a missing key gives an empty
    // optional and fails.
    QCOMPARE(LocaleTable::forLanguage(u"zh_CN"_s).text(key), std::optional<QString>(text));
}

// A row lists every marker its text must have. The same list applies to both languages, so a
// translation may move a marker but not rename it, drop it or repeat it.
void TestLocaleTables::placeholdersAreWhereCallersFillThem_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("markers");
    QTest::newRow("findDevice") << u"findDevice"_s << QStringList{u"{{count}}"_s};
    QTest::newRow("lessThan") << u"lessThan"_s << QStringList{u"{{val}}"_s};
    // The closing braces are part of each marker, which keeps the counts apart: "{{value}}" is not
    // found inside "{{valueLevel}}", whereas a bare "{{value" would be counted twice.
    QTest::newRow("dpi_and_reportrate") << u"dpi_and_reportrate"_s
                                        << QStringList{u"{{valueLevel}}"_s, u"{{value}}"_s, u"{{rate}}"_s};
}

void TestLocaleTables::placeholdersAreWhereCallersFillThem()
{
    QFETCH(QString, key);
    QFETCH(QStringList, markers);
    for (const QString &language : {u"zh_CN"_s, u"en_US"_s}) {
        // A missing key becomes an empty text here. The marker count is then 0 and the check fails
        // with a message, instead of an empty optional being dereferenced.
        const QString text = LocaleTable::forLanguage(language).text(key).value_or(QString());
        for (const QString &marker : markers)
            QVERIFY2(text.count(marker) == 1, qPrintable(language + u": "_s + text));
    }
}

// Sweeps both tables in full, so it also covers the keys that have no quoted row. The dereferences
// are sound because every key asked for comes from the keys() of the same table.
void TestLocaleTables::noTextIsMissingOrUntranslated()
{
    const LocaleTable &chinese = LocaleTable::forLanguage(u"zh_CN"_s);
    const LocaleTable &english = LocaleTable::forLanguage(u"en_US"_s);
    for (const QString &key : chinese.keys())
        QVERIFY2(!chinese.text(key)->isEmpty(), qPrintable(key));
    // Only moveLight is deliberately empty in English.
    for (const QString &key : english.keys())
        QVERIFY2(!english.text(key)->isEmpty() || key == u"moveLight"_s, qPrintable(key));
    // No marker outside the three texts that are filled.
    for (const LocaleTable *table : {&chinese, &english}) {
        for (const QString &key : table->keys()) {
            // These are the three keys with rows in placeholdersAreWhereCallersFillThem_data(). A
            // new text with a marker has to be added in both places, or the check below rejects
            // it.
            if (key == u"findDevice"_s || key == u"lessThan"_s || key == u"dpi_and_reportrate"_s)
                continue;
            // The opening braces are enough to find a marker of any name. Lookups leave a marker
            // without a value as it is, so a stray one would be shown to the user.
            QVERIFY2(!table->text(key)->contains(u"{{"_s), qPrintable(key));
        }
    }
}

// An unknown language yields a table without entries and a warning, not a fallback to Chinese.
// Choosing a supported language is left to LanguageService, whose normalizeLanguage() turns de_DE
// into zh_CN.
void TestLocaleTables::unknownLanguageHasNoTexts()
{
    // Must come before the first forLanguage() call. It expects the warning with exactly this
    // text, swallows one occurrence and fails the test if none comes.
    QTest::ignoreMessage(QtWarningMsg, "No locale table for de_DE");
    QCOMPARE(LocaleTable::forLanguage(u"de_DE"_s).size(), 0);
    // addDevice is a key of both real tables, so the empty result comes from the language and not
    // from the key.
    QCOMPARE(LocaleTable::forLanguage(u"de_DE"_s).text(u"addDevice"_s), std::nullopt);
}

// The test class is declared in a source file, so the output of moc has to be included below it,
// after the class is complete.
QTEST_GUILESS_MAIN(TestLocaleTables)
#include "tst_localetables.moc"
