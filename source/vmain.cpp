// Start-up, stop, menus and the command dispatcher.
//
// AddinInitialize opens the log vyxtext.err, names the message file, registers the buttons of
// the add-in in the host's menus (MenuAdd) and its own eight menus, and sets the defaults;
// AddinTerminate writes the last line of the log. The pre-action MenuItemVyxTextEnableDisable
// keeps the datum menu's create button to Part mode. CreateVyxText runs the create, modify and
// redefine commands by the action code of the button pressed: the direction and orientation
// steps of a create, then the command menus (VYX TEXT, VYXT MODIFY, VYXT DEFORM, DONE/QUIT;
// modify without VYX TEXT) run modally until Done or Quit closes them.

#include "vmain.h"

#include "ProToolkitLayer.h"
#include "addtosec.h"
#include "exttext.h"
#include "feattree.h"
#include "filelist.h"
#include "status.h"
#include "transform.h"
#include "vy_glob.h"
#include "vy_param.h"
#include "vy_text.h"

#include <cstdio>

int edit_mode = EDIT_MODE_CREATE;
ProName msgfile = u"vyxtext_msg.txt";

namespace {

// The log file in the host's current directory.
const char kLogFile[] = "vyxtext.err";
// Whether the command menus of a command are up: set before they run, cleared by Done and
// Quit. When the host ends the menus' loop without either (its session stopped, say), the
// command is abandoned as by Quit, so that no incomplete feature, text data or edited tree
// outlives it.
bool command_menus_open = false;

// The results of a pre-action: the button may be pressed, or it is blocked.
const int kPreactionAllow = 0;
const int kPreactionBlock = 1;

// The Deform button once the command menus are up: with a TrueType font it shows the deform
// setting; with a line font deform is off. Modify never changes deform.
void DeformButtonSet(void)
{
    if (FontIsTrueType()) {
        if (TransformDeformIsOn())
            STATUS_CHECK( ProMenubuttonHighlight( "VYXT DEFORM", "Deform" ) );
        // Modify keeps the stored deform: the button goes inactive, deform stays as it is.
        if (edit_mode == EDIT_MODE_MODIFY)
            DeformMenuDisable(false);
    } else {
        // A line font cannot be deformed: deform goes off as the button goes inactive.
        DeformMenuDisable(true);
    }
}

// Create and redefine: the four command menus.
void CommandMenusCreateText(void)
{
    int menuId = 0;
    STATUS_CHECK( ProMenuCreate( PROMENUTYPE_MAIN, "VYX TEXT", &menuId ) );
    STATUS_CHECK( ProMenuCreate( PROMENUTYPE_SUB, "VYXT MODIFY", &menuId ) );
    STATUS_CHECK( ProMenuCreate( PROMENUTYPE_SUB, "VYXT DEFORM", &menuId ) );
    STATUS_CHECK( ProMenuCreate( PROMENUTYPE_SUB, "DONE/QUIT", &menuId ) );
}

// Modify: the three command menus, without VYX TEXT.
void CommandMenusCreateModify(void)
{
    int menuId = 0;
    STATUS_CHECK( ProMenuCreate( PROMENUTYPE_MAIN, "VYXT MODIFY", &menuId ) );
    STATUS_CHECK( ProMenuCreate( PROMENUTYPE_SUB, "VYXT DEFORM", &menuId ) );
    STATUS_CHECK( ProMenuCreate( PROMENUTYPE_SUB, "DONE/QUIT", &menuId ) );
}

// The command menus, once shown, run modally until Done or Quit.
void CommandMenusRun(void)
{
    DeformButtonSet();
    command_menus_open = true;
    int menu_action = 0;
    STATUS_CHECK( ProMenuProcess( "" , &menu_action ) );
    if (command_menus_open) {
        LogPrint("!!! Menus ended without Done or Quit\n");
        CreateVyxText(NULL, MENU_VYXTEXT_QUIT);
    }
}

// Done and Quit close the menus the command opened: after the delete that carries their status
// (1 for Done, 0 for Quit, written out in each so that a failure's log line names it), the
// plain deletes of the others.
void CommandMenusClose(void)
{
    command_menus_open = false;
    STATUS_CHECK( ProMenuDelete() );
    STATUS_CHECK( ProMenuDelete() );
    if (edit_mode != EDIT_MODE_MODIFY)
        STATUS_CHECK( ProMenuDelete() );
}

// Whether the text gives any entity to place: 0 with *count set, or the status of the count
// that failed (*count is then 0).
ProError TextEntitiesCount(int *count)
{
    *count = 0;
    ProError st = STATUS_CHECK( ZOK_TextDataNumEntitiesGet( &Textdata, count ) );
    if (st != PRO_TK_NO_ERROR)
        *count = 0;
    return st;
}

// Done that places the text: the feature completed (create) or its section rebuilt (modify,
// redefine), the text data released and the menus closed.
void CommandComplete(void)
{
    LogPrint("... Done\n");
    STATUS_CHECK( ExtPreviewTextDelete( TRUE ) );
    if (edit_mode == EDIT_MODE_CREATE) {
        STATUS_CHECK( IncompleteDtmCurveRedefine() );
    } else {
        STATUS_CHECK( ZOK_SectionEntitiesReplace( section, &Textdata ) );
        VyxTextFeatureUnhighlight();
    }
    STATUS_CHECK( ZOK_TextDataDone( &Textdata ) );
    STATUS_CHECK( ProMenuDeleteWithStatus( 1 ) );
    CommandMenusClose();
}

void CommandDone(void)
{
    // A text without lettering would make a feature that no modify or redefine accepts. A count
    // that cannot be read says nothing about the text: Done is refused as a failure, logged by
    // the status check, and the user can try again. A deform that does not fit has told the
    // user itself.
    int count = 0;
    if (TransformDeformCheck() == 0) {
        // Refused; the menus stay.
    } else if (TextEntitiesCount(&count) != PRO_TK_NO_ERROR) {
        STATUS_CHECK( ProMessageDisplay( msgfile, "VYXTEXT Error in section" ) );
    } else if (count == 0) {
        STATUS_CHECK( ProMessageDisplay( msgfile, "VYXTEXT No text to place" ) );
    } else {
        CommandComplete();
    }
}

void CommandQuit(void)
{
    LogPrint("... Quit\n");
    if (!command_menus_open) {
        // A menu left over from a command that has ended (one of its closing deletes failed):
        // it only closes. The command's feature, completed or deleted, is not touched again.
        STATUS_CHECK( ProMenuDelete() );
    } else {
        STATUS_CHECK( ExtPreviewTextDelete( TRUE ) );
        if (edit_mode == EDIT_MODE_CREATE) {
            STATUS_CHECK( IncompleteDtmCurveDelete( TRUE ) );
        } else {
            // Without the status check: the edited feature stays as it was, whatever the free.
            ElementTreeFree();
            VyxTextFeatureUnhighlight();
        }
        STATUS_CHECK( ZOK_TextDataDone( &Textdata ) );
        STATUS_CHECK( ProMenuDeleteWithStatus( 0 ) );
        CommandMenusClose();
    }
}

// Action 3: the incomplete feature, the text data and the command menus of a create.
void CreateContinue(void)
{
    if (STATUS_CHECK( IncompleteDtmCurveCreate() ) == PRO_TK_NO_ERROR) {
        SetTransform(NULL, TRANSFORM_INIT);
        if (STATUS_CHECK( ZOK_TextDataInit( &Textdata ) ) == PRO_TK_CANT_OPEN) {
            FontFileSetDefault();
            STATUS_CHECK( ZOK_TextDataInit( &Textdata ) );
        }
        CommandMenusCreateText();
        CommandMenusRun();
    }
}

void CreateStart(void)
{
    LogPrint("*** Create VyxoraTEXT ! ***\n");
    edit_mode = EDIT_MODE_CREATE;
    if (STATUS_CHECK( SelectSketPlane() ) == PRO_TK_NO_ERROR) {
        STATUS_CHECK( ProMessageDisplay( msgfile, "VYXTEXT Select Text Direction" ) );
        STATUS_CHECK( ExtFlipTextCreate( sket ) );
        int menuId = 0;
        if (STATUS_CHECK( ProMenuCreate( PROMENUTYPE_MAIN, "TEXT DIR", &menuId ) ) != PRO_TK_NO_ERROR) {
            // Without TEXT DIR the create cannot go on, nor be left: it ends here, with the
            // sample removed and the sketch plane unhighlighted.
            STATUS_CHECK( ExtFlipTextDelete() );
            SketchPlaneRelease();
        }
    }
}

// Actions 31 and 32: a text feature picked, then its command menus; modify without VYX TEXT.
void EditStart(int mode)
{
    edit_mode = mode;
    ProError st;
    if (mode == EDIT_MODE_MODIFY)
        st = STATUS_CHECK( VyxTextFeatureSelect( &vyx_text_feature, TRUE ) );
    else
        st = STATUS_CHECK( VyxTextFeatureSelect( &vyx_text_feature, FALSE ) );
    if (st == PRO_TK_NO_ERROR) {
        if (mode == EDIT_MODE_MODIFY)
            CommandMenusCreateModify();
        else
            CommandMenusCreateText();
        CommandMenusRun();
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Start-up and stop

int AddinInitialize(int, char *[], const char *, const char *, char16_t[80])
{
    std::remove(kLogFile);
    if (std::freopen(kLogFile, "w", stdout) == nullptr) {
        // The log lines are lost; the add-in works as before.
    }
    LogPrint("\n*** VyxoraTEXT %s  %s ( %s  %s ) ***\n", VYXTEXT_VERSION, VYXTEXT_BUILD, __DATE__, __TIME__);
    LogPrint("*** Initialize...\n");
    ProStringToWstring(msgfile, "vyxtext_msg.txt");
    MenusRegister();
    TextInitDefaults();
    SetTransform(NULL, TRANSFORM_RESET);
    LogPrint(" ...done ***\n");
    return 0;
}

int AddinTerminate(void)
{
    // A command the host left in progress (a session that ended in ORIENT REF, say) releases
    // what it holds.
    CreateStateRelease();
    if (Textdata.char_count > 0)
        ZOK_TextDataDone(&Textdata);
    LogPrint("*** VyxoraTEXT Terminate...");
    LogPrint(" done ***\n");
    return 0;
}

int AddinMain(int argc, char *argv[])
{
    ProToolkitMain(argc, argv);
    return 0;
}

int MenuItemVyxTextEnableDisable(ProAppData, int)
{
    ProMode mode = PRO_MODE_UNUSED;
    int result = kPreactionAllow;
    // A mode that cannot be read is no Part mode: the create is refused.
    if (STATUS_CHECK( ProModeCurrentGet( &mode ) ) != PRO_TK_NO_ERROR || mode != PRO_MODE_PART) {
        STATUS_CHECK( ProMessageDisplay( msgfile, "VYXTEXT VyxoraTEXT is supported only in Part mode" ) );
        result = kPreactionBlock;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Menus

void MenusRegister(void)
{
    MenuAdd();
    MenuTextFontRegister();
    MenuFlipRegister();
    MenuOrientRegister();
    MenuJustifyRegister();
    MenuModifyRegister();
    MenuDoneQuitRegister();
    MenuDeformRegister();
}

void MenuAdd(void)
{
    int menuId = 0;
    if (ProIsPTModeler() == PRO_B_TRUE) {
        LogPrint("PT/M MenuAdd\n");
        STATUS_CHECK( ProMenuFileRegister ( "part", "part.mnu", &menuId) );
        STATUS_CHECK( ProMenuAuxfileRegister ( "part", "part_pt.aux", &menuId) );
        STATUS_CHECK( ProMenubuttonActionSet ( "part", "VyxTEXT", CreateVyxText, NULL, MENU_VYXTEXT_PT_START ) );
        MenuFeatRegister();
        return;
    }
    LogPrint("Pro/E MenuAdd\n");
    STATUS_CHECK( ProMenuFileRegister ("datum", "datum.mnu", &menuId) );
    STATUS_CHECK( ProMenuAuxfileRegister ("datum", "datum.aux", &menuId) );
    STATUS_CHECK( ProMenubuttonActionSet ("datum", "VyxTEXT", CreateVyxText, NULL, MENU_VYXTEXT_START ) );
    STATUS_CHECK( ProMenubuttonPreactionSet( "datum", "VyxTEXT", MenuItemVyxTextEnableDisable, NULL, 0 ) );

    STATUS_CHECK( ProMenuFileRegister( "part", "part.mnu", &menuId) );
    STATUS_CHECK( ProMenuAuxfileRegister( "part", "part.aux", &menuId) );
    STATUS_CHECK( ProMenubuttonActionSet( "part", "VyxT Modify", CreateVyxText, NULL, MENU_MODIFY_START) );

    STATUS_CHECK( ProMenuFileRegister( "feat", "feat.mnu", &menuId) );
    STATUS_CHECK( ProMenuAuxfileRegister( "feat", "feat.aux", &menuId) );
    STATUS_CHECK( ProMenubuttonActionSet( "feat", "VyxT Redefine", CreateVyxText, NULL, MENU_REDEFINE_START) );
    // Position 15 of the feat menu, written out: a failure's log line quotes the call as made.
    STATUS_CHECK( ProMenubuttonLocationSet( "feat", "VyxT Redefine", 15 ) );
}

void MenuTextFontRegister(void)
{
    int menuId = 0;
    STATUS_CHECK( ProMenuFileRegister( "VYX TEXT", "vyxtext_textfont.mnu", &menuId ) );
    STATUS_CHECK( ProMenubuttonActionSet( "VYX TEXT", "Text Line", TextEnter, NULL, 0 ) );
    STATUS_CHECK( ProMenubuttonActionSet( "VYX TEXT", "Font", SearchRetrFont, NULL, 0 ) );
    STATUS_CHECK( ProMenubuttonActionSet( "VYX TEXT", "VYX TEXT", CreateVyxText, NULL, MENU_VYXTEXT_QUIT ) );
}

void MenuFlipRegister(void)
{
    int menuId = 0;
    STATUS_CHECK( ProMenuFileRegister( "TEXT DIR", "vyxtext_flip.mnu", &menuId ) );
    STATUS_CHECK( ProMenubuttonActionSet( "TEXT DIR", "Flip", CreateVyxText, NULL, MENU_FLIP_FLIP ) );
    STATUS_CHECK( ProMenubuttonActionSet( "TEXT DIR", "Okay", CreateVyxText, NULL, MENU_FLIP_OKAY ) );
    STATUS_CHECK( ProMenubuttonActionSet( "TEXT DIR", "TEXT DIR", CreateVyxText, NULL, MENU_FLIP_QUIT ) );
}

void MenuOrientRegister(void)
{
    int menuId = 0;
    STATUS_CHECK( ProMenuFileRegister( "ORIENT REF", "vyxtext_orient.mnu", &menuId ) );
    STATUS_CHECK( ProMenubuttonActionSet( "ORIENT REF", "Top", SetOrient, NULL, PRO_SEC_ORIENT_DIR_UP ) );
    STATUS_CHECK( ProMenubuttonActionSet( "ORIENT REF", "Bottom", SetOrient, NULL, PRO_SEC_ORIENT_DIR_DOWN ) );
    STATUS_CHECK( ProMenubuttonActionSet( "ORIENT REF", "Right", SetOrient, NULL, PRO_SEC_ORIENT_DIR_RIGHT ) );
    STATUS_CHECK( ProMenubuttonActionSet( "ORIENT REF", "Left", SetOrient, NULL, PRO_SEC_ORIENT_DIR_LEFT ) );
    STATUS_CHECK( ProMenubuttonActionSet( "ORIENT REF", "Quit", SetOrient, NULL, 0 ) );
    STATUS_CHECK( ProMenubuttonActionSet( "ORIENT REF", "ORIENT REF", SetOrient, NULL, 0 ) );
}

void MenuJustifyRegister(void)
{
    int menuId = 0;
    STATUS_CHECK( ProMenuFileRegister( "JUSTIFY", "vyxtext_justify.mnu", &menuId ) );
    STATUS_CHECK( ProMenubuttonActionSet( "JUSTIFY", "Left", TextJustify, NULL, TEXT_JUSTIFY_LEFT ) );
    STATUS_CHECK( ProMenubuttonActionSet( "JUSTIFY", "Center", TextJustify, NULL, TEXT_JUSTIFY_CENTER ) );
    STATUS_CHECK( ProMenubuttonActionSet( "JUSTIFY", "Right", TextJustify, NULL, TEXT_JUSTIFY_RIGHT ) );
    STATUS_CHECK( ProMenubuttonActionSet( "JUSTIFY", "JUSTIFY", CreateVyxText, NULL, MENU_JUSTIFY_QUIT ) );
}

void MenuModifyRegister(void)
{
    int menuId = 0;
    STATUS_CHECK( ProMenuFileRegister( "VYXT MODIFY", "vyxtext_modify.mnu", &menuId ) );
    STATUS_CHECK( ProMenubuttonActionSet( "VYXT MODIFY", "Size", SetTransform, NULL, TRANSFORM_SIZE ) );
    STATUS_CHECK( ProMenubuttonActionSet( "VYXT MODIFY", "Spacing", SetTransform, NULL, TRANSFORM_SPACING ) );
    STATUS_CHECK( ProMenubuttonActionSet( "VYXT MODIFY", "Shear", SetTransform, NULL, TRANSFORM_SHEAR ) );
    STATUS_CHECK( ProMenubuttonActionSet( "VYXT MODIFY", "Radius", SetTransform, NULL, TRANSFORM_RADIUS ) );
    STATUS_CHECK( ProMenubuttonActionSet( "VYXT MODIFY", "Rotate", SetTransform, NULL, TRANSFORM_ROTATE ) );
    STATUS_CHECK( ProMenubuttonActionSet( "VYXT MODIFY", "Origin", SetTransform, NULL, TRANSFORM_ORIGIN ) );
    STATUS_CHECK( ProMenubuttonActionSet( "VYXT MODIFY", "Justify", CreateVyxText, NULL, MENU_VYXTEXT_JUSTIFY ) );
    STATUS_CHECK( ProMenubuttonActionSet( "VYXT MODIFY", "Preview", CreateVyxText, NULL, MENU_VYXTEXT_PREVIEW ) );
    STATUS_CHECK( ProMenubuttonActionSet( "VYXT MODIFY", "Info", VyxTextInfo, NULL, 0 ) );
    STATUS_CHECK( ProMenubuttonActionSet( "VYXT MODIFY", "VYXT MODIFY", CreateVyxText, NULL, MENU_VYXTEXT_QUIT ) );
}

void MenuDoneQuitRegister(void)
{
    int menuId = 0;
    STATUS_CHECK( ProMenuFileRegister( "DONE/QUIT", "vyxtext_d_q.mnu", &menuId ) );
    STATUS_CHECK( ProMenubuttonActionSet( "DONE/QUIT", "Done", CreateVyxText, NULL, MENU_VYXTEXT_DONE ) );
    STATUS_CHECK( ProMenubuttonActionSet( "DONE/QUIT", "Quit", CreateVyxText, NULL, MENU_VYXTEXT_QUIT ) );
    STATUS_CHECK( ProMenubuttonActionSet( "DONE/QUIT", "DONE/QUIT", CreateVyxText, NULL, MENU_VYXTEXT_QUIT ) );
}

void MenuDeformRegister(void)
{
    int menuId = 0;
    STATUS_CHECK( ProMenuFileRegister( "VYXT DEFORM", "vyxtext_deform.mnu", &menuId ) );
    STATUS_CHECK( ProMenubuttonActionSet( "VYXT DEFORM", "Deform", SetTransform, NULL, TRANSFORM_DEFORM ) );
    STATUS_CHECK( ProMenubuttonActionSet( "VYXT DEFORM", "VYXT DEFORM", CreateVyxText, NULL, MENU_VYXTEXT_QUIT ) );
    STATUS_CHECK( ProMenuDatamodeSet( "VYXT DEFORM", PRO_B_TRUE ) );
    STATUS_CHECK( ProMenuModeSet( "VYXT DEFORM", PROMENUMODE_DATA) );
}

void MenuFeatRegister(void)
{
    int menuId = 0;
    STATUS_CHECK( ProMenuFileRegister( "VYXT FEAT", "vyxtext_pt.mnu", &menuId ) );
    STATUS_CHECK( ProMenubuttonActionSet( "VYXT FEAT", "Create", CreateVyxText, NULL, MENU_VYXTEXT_START ) );
    STATUS_CHECK( ProMenubuttonActionSet( "VYXT FEAT", "Modify", CreateVyxText, NULL, MENU_MODIFY_START ) );
    STATUS_CHECK( ProMenubuttonActionSet( "VYXT FEAT", "Redefine", CreateVyxText, NULL, MENU_REDEFINE_START ) );
    STATUS_CHECK( ProMenubuttonActionSet( "VYXT FEAT", "VYXT FEAT", CreateVyxText, NULL, MENU_VYXTEXT_PT_QUIT ) );
}

// ---------------------------------------------------------------------------------------------
// The command dispatcher

int CreateVyxText(ProAppData, int action)
{
    int menuId = 0;
    switch (action) {
    case MENU_VYXTEXT_START:
        CreateStart();
        break;
    case MENU_VYXTEXT_PT_START:
        LogPrint("*** PT/M VyxoraTEXT ! ***\n");
        STATUS_CHECK( ProMenuCreate( PROMENUTYPE_MAIN, "VYXT FEAT", &menuId ) );
        break;
    case MENU_VYXTEXT_CREATE:
        CreateContinue();
        break;
    case MENU_VYXTEXT_JUSTIFY:
        STATUS_CHECK( ProMenuCreate( PROMENUTYPE_MAIN, "JUSTIFY", &menuId ) );
        break;
    case MENU_VYXTEXT_PREVIEW:
        if (TransformDeformCheck() != 0)
            ExtPreviewTextShow();
        STATUS_CHECK( ProMenubuttonUnhighlight( "VYXT MODIFY", "Preview" ) );
        break;
    case MENU_VYXTEXT_DONE:
        CommandDone();
        break;
    case MENU_VYXTEXT_QUIT:
        CommandQuit();
        break;
    case MENU_VYXTEXT_PT_QUIT:
        STATUS_CHECK( ProMenuDelete() );
        break;
    case MENU_FLIP_FLIP:
        STATUS_CHECK( ExtFlipTextFlip() );
        ViewDirectionFlip();
        break;
    case MENU_FLIP_OKAY:
        STATUS_CHECK( ExtFlipTextDelete() );
        STATUS_CHECK( ProMenuDelete() );
        STATUS_CHECK( SelectOrient() );
        break;
    case MENU_FLIP_QUIT:
        STATUS_CHECK( ExtFlipTextDelete() );
        STATUS_CHECK( ProMenuDelete() );
        // The create ends: the sketch plane (still the host's pick) is unhighlighted.
        SketchPlaneRelease();
        break;
    case MENU_JUSTIFY_QUIT:
        STATUS_CHECK( ProMenuDelete() );
        STATUS_CHECK( ProMenubuttonUnhighlight( "VYXT MODIFY", "Justify" ) );
        break;
    case MENU_MODIFY_START:
        LogPrint("*** Modify VyxoraTEXT ! ***\n");
        EditStart(EDIT_MODE_MODIFY);
        break;
    case MENU_REDEFINE_START:
        LogPrint("*** Redefine Vyx Text ! ***\n");
        EditStart(EDIT_MODE_REDEFINE);
        break;
    default:
        LogPrint("No Action !");
        break;
    }
    return 0;
}
