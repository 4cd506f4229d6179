// A tiny plug-in for the stand-in host: a lettering command in miniature, on the real menu and
// message files. It opens its log like the add-in does, registers host and own menus, picks
// planes, reads values, and runs its menus modally, so that the host's behaviour can be seen
// end to end. Like any plug-in should, it initialises every out-value, uses none that a failed
// call left unset, and releases what it allocated on every path, also when a release fails
// (it tries again when it stops).

#include "ProToolkit.h"
#include "status.h"

#include <cstdio>
#include <cstring>

namespace {

// The message calls below look up their texts in this file, and the strings that start with
// VYXTEXT are the keys they pass.
const char16_t *msgfile = u"vyxtext_msg.txt";
ProSelection sketch_copy = nullptr;
ProSelection first_pick = nullptr;   // the host's pick, kept on purpose past the next pick
ProGeomitemdata *unfreed_data = nullptr;   // surface data whose release failed, to free again
// Flips counted since the last Start, which sets this back to zero.
int flips = 0;
// Text size and spacing are shown as the default in their prompts and are also the target of the
// read, so a value entered once is offered again the next time.
double size = 10.0;
int spacing = 0;

// Frees the copy of the sketch plane, if there is one; on a failure it stays, to be freed later.
void DropSketchCopy()
{
    // Reached before a new copy is made, on Quit, after a second plane is picked, when the next
    // menu can't open, and at stop. With no copy held it does nothing.
    if (sketch_copy != nullptr)
        STATUS_CHECK( ProSelectionFree( &sketch_copy ) );
}

// Frees surface data. Data whose release fails is kept, one at a time, and freed again at the
// next release or when the plug-in stops.
void DropData(ProGeomitemdata **data)
{
    // The leftover goes first, so that the single slot can be empty again before the data below
    // may need it.
    if (unfreed_data != nullptr)
        STATUS_CHECK( ProGeomitemdataFree( &unfreed_data ) );
    STATUS_CHECK( ProGeomitemdataFree( data ) );
    // last_status here is the result of the release just above, so no other checked call may come
    // between the two.
    if (last_status != 0 && unfreed_data == nullptr)
        unfreed_data = *data;
    *data = nullptr;
}

// Prompts with key until the user picks a plane or gives up. Returns 0 with the host's own
// selection handle in *out, or PRO_TK_USER_ABORT with *out untouched. As the handle is not a copy,
// Flip copies the first pick before SetOrient calls this again.
int SelectPlane(const char *key, ProSelection *out)
{
    for (;;) {
        STATUS_CHECK( ProMessageDisplay( msgfile, key ) );
        ProSelection *sel = nullptr;
        int n = 0;
        STATUS_CHECK( ProSelect( "datum,face", 1, NULL, NULL, NULL, NULL, &sel, &n ) );
        // A failed call and an empty pick both count as giving up, so sel[0] is read only when
        // there is an element.
        if (last_status != 0 || n < 1)
            return PRO_TK_USER_ABORT;
        ProModelitem item = {};
        ProSurface surf = nullptr;
        // If one of the next three calls fails, the type stays PRO_SRF_NONE and the pick is turned
        // down like any surface that is not a plane.
        ProSrftype type = PRO_SRF_NONE;
        STATUS_CHECK( ProSelectionModelitemGet( sel[0], &item ) );
        STATUS_CHECK( ProGeomitemToSurface( &item, &surf ) );
        STATUS_CHECK( ProSurfaceTypeGet( surf, &type ) );
        if (type != PRO_SRF_PLANE) {
            STATUS_CHECK( ProMessageDisplay( msgfile, "VYXTEXT Invalid Plane Selection" ) );
            // The rejected pick loses its highlight before the loop prompts again.
            STATUS_CHECK( ProSelectionUnhighlight( sel[0] ) );
            continue;
        }
        ProGeomitemdata *data = nullptr;
        STATUS_CHECK( ProSurfaceDataGet( surf, &data ) );
        // The surface data serves the log alone: when it can't be read, the plane is still
        // accepted.
        if (last_status == 0) {
            const double *n3 = data->data.p_surface_data->srf_shape.plane.e3;
            LogPrint("normal %g %g %g orient %d\n", n3[0], n3[1], n3[2], data->data.p_surface_data->orient);
            DropData(&data);
        }
        *out = sel[0];
        return 0;
    }
}

// Ends the modal run that SetOrient started. The four delete calls match the four menus it put up,
// and done (1 for Done, 0 for Quit or for leaving VYX TEXT) is the status that ProMenuProcess
// hands back as action.
int MenuClose(ProAppData, int done)
{
    LogPrint(done ? "done\n" : "quit\n");
    STATUS_CHECK( ProMenuDeleteWithStatus( done ) );
    STATUS_CHECK( ProMenuDelete() );
    STATUS_CHECK( ProMenuDelete() );
    STATUS_CHECK( ProMenuDelete() );
    return 0;
}

int SetSize(ProAppData, int)
{
    double range[2] = {0.01, 1000.0};
    STATUS_CHECK( ProMessageDisplay( msgfile, "VYXTEXT Enter text size between %0(5.3)f and %1(5.3)f [%2(5.3)f] :", &range[0], &range[1], &size ) );
    STATUS_CHECK( ProMessageDoubleRead( range, &size ) );
    LogPrint("size = %g\n", size);
    STATUS_CHECK( ProMenubuttonUnhighlight( "VYXT MODIFY", "Size" ) );
    return 0;
}

int SetSpacing(ProAppData, int)
{
    int range[2] = {-100, 200};
    STATUS_CHECK( ProMessageDisplay( msgfile, "VYXTEXT Enter text spacing between %0d and %1d [%2d] :", &range[0], &range[1], &spacing ) );
    STATUS_CHECK( ProMessageIntegerRead( range, &spacing ) );
    LogPrint("spacing = %d\n", spacing);
    return 0;
}

int EnterText(ProAppData, int)
{
    // The preset text is shown as the default in the prompt. The array length is repeated in the
    // read call below, so change both together.
    char16_t line[100] = u"NORVEL";
    STATUS_CHECK( ProMessageDisplay( msgfile, "VYXTEXT Enter text [%0w]:", line ) );
    STATUS_CHECK( ProMessageStringRead( 100, line ) );
    char narrow[400];
    LogPrint("text = %s\n", WideToNarrowCopy(narrow, line));
    return 0;
}

int ChooseFont(ProAppData, int)
{
    // names and helps run in parallel: a font added to one needs its help text at the same index
    // in the other. The 1 in the call limits the choice to a single font.
    char16_t *names[] = {(char16_t *)u"csnn.nlf", (char16_t *)u"dejavusans.ttf", (char16_t *)u""};
    char16_t *helps[] = {(char16_t *)u"Norvel line font", (char16_t *)u"DejaVu Sans", (char16_t *)u""};
    char16_t **chosen = nullptr;
    int n = 0;
    STATUS_CHECK( ProMenuStringsSelect( u"SEL FONT", names, 1, helps, &chosen, &n ) );
    char narrow[100];
    // chosen may be indexed only after a successful call with at least one choice; otherwise it
    // may still be null.
    if (last_status == 0 && n > 0)
        LogPrint("font = %s\n", WideToNarrowCopy(narrow, chosen[0]));
    else
        LogPrint("no font\n");
    return 0;
}

// Opens a menu on top of the running ones; Justify takes it down again once a button is chosen.
int OpenJustify(ProAppData, int)
{
    int id;
    STATUS_CHECK( ProMenuCreate( PROMENUTYPE_MAIN, "JUSTIFY", &id ) );
    return 0;
}

// value is 0 for Left, 1 for Center and 2 for Right, as set at registration.
int Justify(ProAppData, int value)
{
    LogPrint("justify = %d\n", value);
    STATUS_CHECK( ProMenuDelete() );
    return 0;
}

int Deform(ProAppData, int)
{
    LogPrint("deform toggled\n");
    return 0;
}

// Second step of the command, after Flip. Values 1 to 4 are the four sides; 0 is Quit or leaving
// the menu, which frees the copy and closes the menu.
int SetOrient(ProAppData, int value)
{
    if (value == 0) {
        DropSketchCopy();
        STATUS_CHECK( ProMenuDelete() );
        return 0;
    }
    LogPrint("orient = %d\n", value);
    ProSelection ref = nullptr;
    // When this pick is given up, the menu and the sketch copy both stay, so the user can choose a
    // side again or quit.
    if (SelectPlane("VYXTEXT Select Second Plane", &ref) != 0) {
        LogPrint("no reference\n");
        return 0;
    }
    // The first pick is the host's and is gone now; the copy lasts.
    ProModelitem item = {};
    STATUS_CHECK( ProSelectionModelitemGet( first_pick, &item ) );
    STATUS_CHECK( ProSelectionModelitemGet( sketch_copy, &item ) );
    LogPrint("sketch plane item %d\n", item.id);
    // The copy has served its purpose once its item is logged. It is freed before the modal menus,
    // so their actions can't rely on it.
    DropSketchCopy();
    STATUS_CHECK( ProMenuDelete() );

    // -1 is neither of the values MenuClose passes, so the log shows when the menus ended without
    // one.
    int id, action = -1;
    STATUS_CHECK( ProMenuCreate( PROMENUTYPE_MAIN, "VYX TEXT", &id ) );
    STATUS_CHECK( ProMenuCreate( PROMENUTYPE_SUB, "VYXT MODIFY", &id ) );
    STATUS_CHECK( ProMenuCreate( PROMENUTYPE_SUB, "VYXT DEFORM", &id ) );
    STATUS_CHECK( ProMenuCreate( PROMENUTYPE_SUB, "DONE/QUIT", &id ) );
    STATUS_CHECK( ProMenubuttonDeactivate( "VYXT DEFORM", "Deform" ) );
    LogPrint("menus up\n");
    // Control stays in this call while the user works in the menus, and comes back after MenuClose
    // has deleted them.
    STATUS_CHECK( ProMenuProcess( "", &action ) );
    LogPrint("menus closed with %d\n", action);
    return 0;
}

// First step after Start's pick. 1 counts a flip and leaves the menu open, 2 accepts the direction
// and goes on to ORIENT REF, and 3, leaving the menu, just closes it.
int Flip(ProAppData, int value)
{
    if (value == 1) {
        ++flips;
        LogPrint("flip %d\n", flips);
        return 0;
    }
    int id;
    STATUS_CHECK( ProMenuDelete() );
    if (value == 2) {
        DropSketchCopy();   // one left by a command that did not end
        // The next pick would make first_pick stale, so the sketch plane has to be copied before
        // ORIENT REF can lead to one.
        STATUS_CHECK( ProSelectionCopy( first_pick, &sketch_copy ) );
        if (last_status != 0) {
            // Whatever a failed copy left here must not reach DropSketchCopy.
            sketch_copy = nullptr;
            return 0;
        }
        STATUS_CHECK( ProMenuCreate( PROMENUTYPE_MAIN, "ORIENT REF", &id ) );
        if (last_status != 0) {
            DropSketchCopy();   // no menu, so no choice that would free it
            return 0;
        }
        // Queues Top as if the user had chosen it, so SetOrient runs with value 1 and asks for the
        // second plane straight away.
        STATUS_CHECK( ProMenuCommandPush( "Top" ) );
    }
    return 0;
}

// Entry point of the command. It returns as soon as TEXT DIR is up; the work goes on in Flip when
// a button is chosen.
int Start(ProAppData, int)
{
    LogPrint("*** start\n");
    flips = 0;
    if (SelectPlane("VYXTEXT Select Plane", &first_pick) != 0) {
        LogPrint("no sketch plane\n");
        return 0;
    }
    int id;
    STATUS_CHECK( ProMessageDisplay( msgfile, "VYXTEXT Select Text Direction" ) );
    STATUS_CHECK( ProMenuCreate( PROMENUTYPE_MAIN, "TEXT DIR", &id ) );
    return 0;
}

// Runs before Start: 0 lets the button's action go ahead, 1 stops it.
int PartModeOnly(ProAppData, int)
{
    // If the mode can't be read it stays PRO_MODE_UNUSED, and the command is refused.
    ProMode mode = PRO_MODE_UNUSED;
    STATUS_CHECK( ProModeCurrentGet( &mode ) );
    if (mode == PRO_MODE_PART)
        return 0;
    STATUS_CHECK( ProMessageDisplay( msgfile, "VYXTEXT VyxoraTEXT is supported only in Part mode" ) );
    return 1;
}

}  // namespace

int AddinInitialize(int, char *[], const char *version, const char *build, char16_t[80])
{
    std::remove("plugin.log");
    // Sends stdout to the log. Without a log the plug-in reports failure and registers nothing.
    if (std::freopen("plugin.log", "w", stdout) == nullptr)
        return 1;
    LogPrint("*** test plug-in, host %s %s\n", version, build);
    int id;
    ProPath path = {};
    char narrow[1100];
    STATUS_CHECK( ProToolkitApplExecPathGet( path ) );
    if (last_status == 0)
        LogPrint("exec path %s\n", WideToNarrowCopy(narrow, path));
    else
        LogPrint("exec path unknown\n");
    LogPrint("pt/modeler %d\n", ProIsPTModeler());
    int unit = 0;
    double a = 0, b = 0;
    int known = prodb_get_model_units(pro_get_current_object(), 0, &unit, &a, &b);
    LogPrint("units %d %d\n", known, unit);

    STATUS_CHECK( ProMenuFileRegister( "datum", "datum.mnu", &id ) );
    STATUS_CHECK( ProMenuAuxfileRegister( "datum", "datum.aux", &id ) );
    // The last argument is handed to the action as its int parameter, which lets one function
    // serve several buttons.
    STATUS_CHECK( ProMenubuttonActionSet( "datum", "VyxTEXT", Start, NULL, 1 ) );
    STATUS_CHECK( ProMenubuttonPreactionSet( "datum", "VyxTEXT", PartModeOnly, NULL, 0 ) );

    STATUS_CHECK( ProMenuFileRegister( "TEXT DIR", "vyxtext_flip.mnu", &id ) );
    STATUS_CHECK( ProMenubuttonActionSet( "TEXT DIR", "Flip", Flip, NULL, 1 ) );
    STATUS_CHECK( ProMenubuttonActionSet( "TEXT DIR", "Okay", Flip, NULL, 2 ) );
    // An action set under the menu's own name is its exit action, run when the user leaves the
    // menu without using one of its buttons.
    STATUS_CHECK( ProMenubuttonActionSet( "TEXT DIR", "TEXT DIR", Flip, NULL, 3 ) );

    STATUS_CHECK( ProMenuFileRegister( "ORIENT REF", "vyxtext_orient.mnu", &id ) );
    STATUS_CHECK( ProMenubuttonActionSet( "ORIENT REF", "Top", SetOrient, NULL, 1 ) );
    STATUS_CHECK( ProMenubuttonActionSet( "ORIENT REF", "Bottom", SetOrient, NULL, 2 ) );
    STATUS_CHECK( ProMenubuttonActionSet( "ORIENT REF", "Left", SetOrient, NULL, 3 ) );
    STATUS_CHECK( ProMenubuttonActionSet( "ORIENT REF", "Right", SetOrient, NULL, 4 ) );
    STATUS_CHECK( ProMenubuttonActionSet( "ORIENT REF", "Quit", SetOrient, NULL, 0 ) );
    STATUS_CHECK( ProMenubuttonActionSet( "ORIENT REF", "ORIENT REF", SetOrient, NULL, 0 ) );

    STATUS_CHECK( ProMenuFileRegister( "VYX TEXT", "vyxtext_textfont.mnu", &id ) );
    STATUS_CHECK( ProMenubuttonActionSet( "VYX TEXT", "Text Line", EnterText, NULL, 0 ) );
    STATUS_CHECK( ProMenubuttonActionSet( "VYX TEXT", "Font", ChooseFont, NULL, 0 ) );
    STATUS_CHECK( ProMenubuttonActionSet( "VYX TEXT", "VYX TEXT", MenuClose, NULL, 0 ) );
    STATUS_CHECK( ProMenuFileRegister( "VYXT MODIFY", "vyxtext_modify.mnu", &id ) );
    STATUS_CHECK( ProMenubuttonActionSet( "VYXT MODIFY", "Size", SetSize, NULL, 1 ) );
    STATUS_CHECK( ProMenubuttonActionSet( "VYXT MODIFY", "Spacing", SetSpacing, NULL, 2 ) );
    STATUS_CHECK( ProMenubuttonActionSet( "VYXT MODIFY", "Justify", OpenJustify, NULL, 4 ) );
    STATUS_CHECK( ProMenuFileRegister( "JUSTIFY", "vyxtext_justify.mnu", &id ) );
    STATUS_CHECK( ProMenubuttonActionSet( "JUSTIFY", "Left", Justify, NULL, 0 ) );
    STATUS_CHECK( ProMenubuttonActionSet( "JUSTIFY", "Center", Justify, NULL, 1 ) );
    STATUS_CHECK( ProMenubuttonActionSet( "JUSTIFY", "Right", Justify, NULL, 2 ) );
    STATUS_CHECK( ProMenuFileRegister( "VYXT DEFORM", "vyxtext_deform.mnu", &id ) );
    STATUS_CHECK( ProMenubuttonActionSet( "VYXT DEFORM", "Deform", Deform, NULL, 7 ) );
    STATUS_CHECK( ProMenuDatamodeSet( "VYXT DEFORM", PRO_B_TRUE ) );
    STATUS_CHECK( ProMenuFileRegister( "DONE/QUIT", "vyxtext_d_q.mnu", &id ) );
    STATUS_CHECK( ProMenubuttonActionSet( "DONE/QUIT", "Done", MenuClose, NULL, 1 ) );
    STATUS_CHECK( ProMenubuttonActionSet( "DONE/QUIT", "Quit", MenuClose, NULL, 0 ) );
    // The result is not tested here, so start-up carries on and returns 0 whatever this call
    // gives.
    STATUS_CHECK( ProMenuFileRegister( "NO MENU", "no_such_file.mnu", &id ) );
    LogPrint("*** started\n");
    return 0;
}

int AddinTerminate(void)
{
    // Last chance to release what an unfinished command or an earlier failed release left behind.
    DropSketchCopy();
    if (unfreed_data != nullptr)
        STATUS_CHECK( ProGeomitemdataFree( &unfreed_data ) );
    LogPrint("*** stopped\n");
    return 0;
}
