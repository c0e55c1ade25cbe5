# The world shared by every stage scene: locations 0 to 7 with their furniture, the shared
# close-ups, the girl's face set and the two blockers. Included at the root of a stage scene:
#
#   include "fragments/world.frag"
#
# and referred to by the controller as screen=@World up_screen=@Upscreen. A stage writes its
# own objects into a location or a close-up, and its own close-ups under the close-up
# controller, with extend:
#
#   extend @World/Location1 { node St01_Pen pos=(0.4, -0.9, -0.2) { ... } }
#   extend @Upscreen/Common/Sc01_Cabinet { node St01_Input ... }
#   extend @Upscreen { node item_gear_01 { ... } }
#
# and states the starting state of the shared world that its story needs the same way
# (extend @Upscreen/Common/Sc01_Box/Sc01_Box_Close BoxCollider.enabled=false).
#
# The fragment draws the world untouched: every door, lid and drawer closed and tappable,
# nothing built, fitted, cleaned or dug, no ship yet and the great stone in the passage. The
# later states (the machine turned, the lock gone, the door open, ...) are inactive pictures
# beside the ones they replace, with no collider, so the object under them still takes the tap.
# Each stage states at its top, with extend, its own locks and what the earlier stages did: the
# table and the lines for every stage are in docs/adding-a-stage.md ("The shared world at the
# start of each stage").
#
# Locations: the one shown sits at the origin; the others are parked 20 units apart along x
# (location n at x = 20 n). Depths: locations at z 0 with their objects at z -0.1 .. -0.5, the
# location blocker at z -1, the close-ups at z -5 (the close-up controller's depth; it parks
# them out of view itself), their contents at z -5.05 .. -5.4, the close-up blocker at z -6.
#
# What each stage may use is also gated by the controller (shared gimmicks and stage gating):
# the cabin's box, right cupboard and toolbox open in later stages, the ship and the cave hole
# appear from stage 5, the big stone leaves in the last stage.
node World {
    ScreenManager blocker=@World/Blocker
        settings=[
            { obj=@World/Location0 name="Clearing" },
            { obj=@World/Location1 name="Cabin" },
            { obj=@World/Location2 name="Waterfall" },
            { obj=@World/Location3 name="Workshop" },
            { obj=@World/Location4 name="Riverbank" },
            { obj=@World/Location5 name="Cliff" },
            { obj=@World/Location6 name="Cave" },
            { obj=@World/Location7 name="Deep cave" }
        ]
        sc00_ship=@World/Location0/Sc00_Ship
        sc01_gear=@World/Location1/Sc01_Gear
        sc03_lens=@World/Location3/Sc03_Lens
        sc04_river=[@World/Location4/Sc04_River_00, @World/Location4/Sc04_River_01]
        sc06_bigstone=@World/Location6/Sc06_BigStone
    # The jolt of something landing nearby: the world drops and settles.
    TweenPosition from=(0, -0.4, 0) to=(0, 0, 0) duration=0.6 curve=ease_out

    # A clearing in the forest: the great tree, the girl's spot under it.
    node Location0 pos=(0, 0, 0) {
        SpriteRenderer sprite="sc00_clearing" size=(10.8, 19.2)
        node Sc00_Tree pos=(-2.2, 2.5, -0.1) { SpriteRenderer sprite="sc00_tree" size=(5, 7) order=1 }
        # The ship that comes down in a later chapter (it fades in at the end of stage 5); its
        # close-up carries the remark. Mended, once it has flown (stage 7, the endings).
        node Sc00_Ship active=false pos=(2.8, 4, -0.2) {
            SpriteRenderer sprite="sc00_ship" size=(3.6, 2.4) order=2
            BoxCollider
            TweenAlpha from=0 to=1 duration=3
        }
        node Sc00_Ship_Ready active=false pos=(2.8, 4, -0.25) { SpriteRenderer sprite="sc00_ship_ready" size=(3.6, 2.4) order=3 }
    }
    # The cabin: bookshelf with two cupboards, the cabinet with its locked drawer, the gear
    # machine, the box and the toolbox, a note pinned to the wall.
    node Location1 pos=(20, 0, 0) {
        SpriteRenderer sprite="sc01_cabin" size=(10.8, 19.2)
        node Sc01_BookShelf pos=(-3, 2.5, -0.1) {
            SpriteRenderer sprite="sc01_bookshelf" size=(3.6, 5.6) order=1
            BoxCollider
        }
        # The handle carved for the right cupboard, on the pale mark where the old one was.
        node Sc01_Handle active=false pos=(-2.775, 1.08, -0.15) { SpriteRenderer sprite="sc01_handle" size=(0.28, 0.5) order=2 }
        node Sc01_Hint pos=(1, 5.2, -0.1) {
            SpriteRenderer sprite="sc01_hint" size=(1.6, 1.2) order=1
            BoxCollider
        }
        node Sc01_Machine pos=(2.8, 2.6, -0.1) {
            SpriteRenderer sprite="sc01_machine" size=(3.4, 2.8) order=1
            BoxCollider
        }
        # The machine after the lever: its gears on their axles, marks turned, lever down.
        node Sc01_Machine_Turned active=false pos=(2.8, 2.6, -0.15) { SpriteRenderer sprite="sc01_machine_turned" size=(3.4, 2.8) order=2 }
        # The machine's gear seen from the room once it is set, on its seat.
        node Sc01_Gear active=false pos=(1.97, 2.73, -0.2) { SpriteRenderer sprite="sc01_gear" size=(1, 1) order=2 }
        node Sc01_Cabinet pos=(2.6, -1.4, -0.1) {
            SpriteRenderer sprite="sc01_cabinet" size=(3.4, 3) order=1
            BoxCollider
        }
        # The cabinet once its drawer's lock is off.
        node Sc01_Cabinet_Unlocked active=false pos=(2.6, -1.4, -0.15) { SpriteRenderer sprite="sc01_cabinet_unlocked" size=(3.4, 3) order=2 }
        node Sc01_Box pos=(-3.4, -2.6, -0.1) {
            SpriteRenderer sprite="sc01_box" size=(2.2, 1.6) order=1
            BoxCollider
        }
        node Sc01_Toolbox pos=(-0.6, -3.2, -0.1) {
            SpriteRenderer sprite="sc01_toolbox" size=(2.2, 1.4) order=1
            BoxCollider
        }
        # The toolbox once its padlock is off (stage 6 opens it).
        node Sc01_Toolbox_Unlocked active=false pos=(-0.6, -3.2, -0.15) { SpriteRenderer sprite="sc01_toolbox_unlocked" size=(2.2, 1.4) order=2 }
    }
    node Location2 pos=(40, 0, 0) {
        SpriteRenderer sprite="sc02_waterfall" size=(10.8, 19.2)
        node Sc02_Fall pos=(0, 2, -0.1) {
            SpriteRenderer sprite="sc02_fall" size=(4, 7) order=1
            BoxCollider
        }
    }
    # The workshop: microscope, furnace, the desk with its drawer and pull, the locked box.
    node Location3 pos=(60, 0, 0) {
        SpriteRenderer sprite="sc03_workshop" size=(10.8, 19.2)
        node Sc03_Microscope pos=(-3, 2.5, -0.1) {
            SpriteRenderer sprite="sc03_microscope" size=(2, 2.6) order=1
            BoxCollider
        }
        node Sc03_Lens active=false pos=(-3, 3.4, -0.2) { SpriteRenderer sprite="sc03_lens" size=(0.6, 0.6) order=2 }
        node Sc03_Furnace pos=(2.6, 2, -0.1) {
            SpriteRenderer sprite="sc03_furnace" size=(3, 4) order=1
            BoxCollider
        }
        node Sc03_Desk pos=(-1.6, -2, -0.1) {
            SpriteRenderer sprite="sc03_desk" size=(4, 2.4) order=1
            BoxCollider
        }
        node Sc03_Box pos=(3, -2.6, -0.1) {
            SpriteRenderer sprite="sc03_box" size=(2, 1.6) order=1
            BoxCollider
        }
        # The strongbox once opened (stage 6): backing out of its close-up leaves it open.
        node Sc03_Box_Opened active=false pos=(3, -2.6, -0.15) { SpriteRenderer sprite="sc03_box_open" size=(2, 1.6) order=2 }
    }
    # The riverbank with the shack.
    node Location4 pos=(80, 0, 0) {
        SpriteRenderer sprite="sc04_riverbank" size=(10.8, 19.2)
        node Sc04_Shack pos=(-2, 2.6, -0.1) {
            SpriteRenderer sprite="sc04_shack" size=(4.4, 4) order=1
            BoxCollider
        }
        # The shack once its door is unlocked (stage 5).
        node Sc04_Shack_Open active=false pos=(-2, 2.6, -0.15) { SpriteRenderer sprite="sc04_shack_open" size=(4.4, 4) order=2 }
        # The murky river over the clean one, which stage 4's cleaner lets show as it fades.
        node Sc04_River_00 pos=(0, -2.6, -0.1) {
            SpriteRenderer sprite="sc04_river_00" size=(10.8, 2.4) order=2
            TweenAlpha from=1 to=0 duration=3
        }
        node Sc04_River_01 active=false pos=(0, -2.6, -0.1) { SpriteRenderer sprite="sc04_river_01" size=(10.8, 2.4) order=1 }
    }
    # The cliff with the cave mouth and a crack in the rock.
    node Location5 pos=(100, 0, 0) {
        SpriteRenderer sprite="sc05_cliff" size=(10.8, 19.2)
        node Sc05_Move pos=(1.8, 1, -0.1) {
            SpriteRenderer sprite="sc05_cave_mouth" size=(3, 3.6) order=1
            BoxCollider
        }
        node Sc05_Fill pos=(-3, -1.8, -0.1) {
            SpriteRenderer sprite="sc05_fill" size=(2, 1.6) order=1
            BoxCollider
        }
        # The crack once it has been dug out (stage 5).
        node Sc05_Fill_Dug active=false pos=(-3, -1.8, -0.15) { SpriteRenderer sprite="sc05_fill_dug" size=(2, 1.6) order=2 }
    }
    node Location6 pos=(120, 0, 0) {
        SpriteRenderer sprite="sc06_cave" size=(10.8, 19.2)
        node Sc06_Move pos=(0, 1.5, -0.1) {
            SpriteRenderer sprite="sc06_passage" size=(2.6, 3.4) order=1
            BoxCollider
        }
        # The great stone in the passage: it fades as stage 6 breaks it, and is gone after.
        node Sc06_BigStone pos=(0, 1, -0.2) {
            SpriteRenderer sprite="sc06_bigstone" size=(3.4, 3.4) order=2
            TweenAlpha from=1 to=0 duration=2
        }
        # The mine trolley on the rails, its wheel missing; once stage 5 has fitted the wheel it
        # has rolled up the rails to the passage. Its wheels stand on the rails of the picture
        # (the track narrows up the floor, so each size has its place) and it stands in front of
        # the great stone.
        node Sc06_Trolley pos=(0.02, -1.06, -0.25) { SpriteRenderer sprite="sc06_trolley" size=(2.8, 2.2) order=1 }
        node Sc06_Trolley_Moved active=false pos=(0, -0.37, -0.25) { SpriteRenderer sprite="sc06_trolley_moved" size=(1.6, 1.26) order=1 }
    }
    node Location7 pos=(140, 0, 0) { SpriteRenderer sprite="sc07_deep_cave" size=(10.8, 19.2) }

    # The location blocker: in front of every location object, behind the close-ups.
    node Blocker active=false pos=(0, 0, -1) { BoxCollider size=(10.8, 19.2, 0.1) }
}

node Upscreen layer=closeup pos=(0, 0, -5) {
    UpscreenManager blocker=@Upscreen/Blocker dim=@Upscreen/Dim no_dim=[@Upscreen/Common/TextUp]
        sc01_drawer_open=[@Upscreen/Common/Sc01_Cabinet/Sc01_Drawer_Open, @Upscreen/Common/Sc01_Cabinet/Sc01_Drawer_Close]
        sc01_box_open=[@Upscreen/Common/Sc01_Box/Sc01_Box_Open, @Upscreen/Common/Sc01_Box/Sc01_Box_Close]
        sc01_gear=[@Upscreen/Common/Sc01_Machine/Gear_00, @Upscreen/Common/Sc01_Machine/Gear_01, @Upscreen/Common/Sc01_Machine/Gear_02]
        sc01_lever=[@Upscreen/Common/Sc01_Machine/Lever_Down, @Upscreen/Common/Sc01_Machine/Lever_Up]
        sc01_sketchbook=[@Upscreen/Common/Sc01_SketchBook/Page_00, @Upscreen/Common/Sc01_SketchBook/Page_01, @Upscreen/Common/Sc01_SketchBook/Page_02]
        sc01_page=[@Upscreen/Common/Sc01_SketchBook/Turn_00, @Upscreen/Common/Sc01_SketchBook/Turn_01]
        sc01_left_open=[@Upscreen/Common/Sc01_BookShelf/Sc01_ShelfDoor_OpenLeft, @Upscreen/Common/Sc01_BookShelf/Sc01_ShelfDoor_CloseLeft]
        sc01_right_open=[@Upscreen/Common/Sc01_BookShelf/Sc01_ShelfDoor_OpenRight, @Upscreen/Common/Sc01_BookShelf/Sc01_ShelfDoor_CloseRight]
        sc01_toolbox_open=[@Upscreen/Common/Sc01_Toolbox/Sc01_Toolbox_Open, @Upscreen/Common/Sc01_Toolbox/Sc01_Toolbox_Close]
        sc01_box_unlock=@Upscreen/Common/Sc01_Lock/Sc01_Box_Unlock
        sc01_box_unlock2=@Upscreen/Common/Sc01_Lock/Sc01_Box_Unlock2
        sc03_drawer_open=[@Upscreen/Common/Sc03_Desk/Sc03_Drawer_Open, @Upscreen/Common/Sc03_Desk/Sc03_Drawer_Close]
        sc03_pull_open=[@Upscreen/Common/Sc03_Desk/Sc03_Pull_Open, @Upscreen/Common/Sc03_Desk/Sc03_Pull_Close]
        sc03_lens=@Upscreen/Common/Sc03_Microscope/Lens
        sc03_box_open=[@Upscreen/Common/Sc03_Box/Sc03_Box_Open, @Upscreen/Common/Sc03_Box/Sc03_Box_Close]
        sc03_button=[@Upscreen/Common/Sc03_Box/Sc03_Button_00, @Upscreen/Common/Sc03_Box/Sc03_Button_01]
        sc03_furnace_open=[@Upscreen/Common/Sc03_Furnace_Door/Sc03_Furnace_Open, @Upscreen/Common/Sc03_Furnace_Door/Sc03_Furnace_Close]
        sc04_chain=@Upscreen/Common/Sc04_Door/Chain
        sc05_hole=@Upscreen/Common/Sc05_Fill/Sc05_Hole

    # The veil over the location behind an open close-up (not behind the dialogue view TextUp):
    # nothing of the room draws the eye round a panel. The controller shows it.
    node Dim active=false pos=(0, 0, 0.1) { SpriteRenderer sprite="up_closeup_dim" size=(10.8, 19.2) }

    # The close-ups of the shared world (the controller parks them out of view).
    node Common {
        # An empty view for dialogue over the scene.
        node TextUp { SpriteRenderer sprite="up_textup" size=(10.8, 19.2) color=#00000060 }

        # The girl up close: her body, the face set and the arm poses. Her collider is off
        # until the stage lets the player give her things.
        node Sc00_Chara {
            SpriteRenderer sprite="up_sc00_chara" size=(10, 12)
            # Picture 1 is her changed look (stage 7's clear, the ending).
            node Sc00_Up_Chara pos=(0, 0, -0.1) {
                SpriteRenderer sprite="up_sc00_girl" size=(5, 9) order=1
                SpriteController sprite=@. sprites=["up_sc00_girl", "up_sc00_girl_changed"]
                BoxCollider enabled=false
            }
            node Face pos=(0, 2.6, -0.2) {
                Sc00_CharaSet
                    eye=[@./Eye_0, @./Eye_1, @./Eye_2, @./Eye_3, @./Eye_4, @./Eye_5, @./Eye_6]
                    hoho=[@./Hoho_0, @./Hoho_1]
                    mayu=[@./Mayu_0, @./Mayu_1, @./Mayu_2, @./Mayu_3]
                    mouth=[@./Mouth_0, @./Mouth_1, @./Mouth_2]
                    arm=[@./Arm_0, @./Arm_1, @./Arm_2, @./Arm_3, @./Arm_4, @./Arm_5]
                    mecha=@./Mecha emo=@./Emo
                node Eye_0 pos=(0, 0.2, 0) { SpriteRenderer sprite="girl_eye_0" size=(2, 0.6) order=2 }
                node Eye_1 active=false pos=(0, 0.2, 0) { SpriteRenderer sprite="girl_eye_1" size=(2, 0.6) order=2 }
                node Eye_2 active=false pos=(0, 0.2, 0) { SpriteRenderer sprite="girl_eye_2" size=(2, 0.6) order=2 }
                node Eye_3 active=false pos=(0, 0.2, 0) { SpriteRenderer sprite="girl_eye_3" size=(2, 0.6) order=2 }
                node Eye_4 active=false pos=(0, 0.2, 0) { SpriteRenderer sprite="girl_eye_4" size=(2, 0.6) order=2 }
                node Eye_5 active=false pos=(0, 0.2, 0) { SpriteRenderer sprite="girl_eye_5" size=(2, 0.6) order=2 }
                node Eye_6 active=false pos=(0, 0.2, 0) { SpriteRenderer sprite="girl_eye_6" size=(2, 0.6) order=2 }
                node Hoho_0 active=false pos=(0, -0.3, 0) { SpriteRenderer sprite="girl_hoho_0" size=(2.2, 0.4) order=2 }
                node Hoho_1 active=false pos=(0, -0.3, 0) { SpriteRenderer sprite="girl_hoho_1" size=(2.2, 0.4) order=2 }
                node Mayu_0 pos=(0, 0.5, 0) { SpriteRenderer sprite="girl_mayu_0" size=(2, 0.3) order=2 }
                node Mayu_1 active=false pos=(0, 0.5, 0) { SpriteRenderer sprite="girl_mayu_1" size=(2, 0.3) order=2 }
                node Mayu_2 active=false pos=(0, 0.5, 0) { SpriteRenderer sprite="girl_mayu_2" size=(2, 0.3) order=2 }
                node Mayu_3 active=false pos=(0, 0.5, 0) { SpriteRenderer sprite="girl_mayu_3" size=(2, 0.3) order=2 }
                node Mouth_0 active=false pos=(0, -0.7, 0) { SpriteRenderer sprite="girl_mouth_0" size=(0.8, 0.3) order=2 }
                node Mouth_1 active=false pos=(0, -0.7, 0) { SpriteRenderer sprite="girl_mouth_1" size=(0.8, 0.3) order=2 }
                node Mouth_2 active=false pos=(0, -0.7, 0) { SpriteRenderer sprite="girl_mouth_2" size=(0.8, 0.3) order=2 }
                # Arm poses: the sketchbook held up, drawing in it, the drawing shown, hands at her
                # mouth (eating; it reaches up to her face), pointing, hands clasped.
                node Arm_0 active=false pos=(0, -3.4, 0) { SpriteRenderer sprite="girl_arm_0" size=(4, 2.4) order=3 }
                node Arm_1 active=false pos=(0, -3.4, 0) { SpriteRenderer sprite="girl_arm_1" size=(4, 2.4) order=3 }
                node Arm_2 active=false pos=(0, -3.4, 0) { SpriteRenderer sprite="girl_arm_2" size=(4, 2.4) order=3 }
                node Arm_3 active=false pos=(0, -2.4, 0) { SpriteRenderer sprite="girl_arm_3" size=(4, 4.8) order=3 }
                node Arm_4 active=false pos=(0, -3.4, 0) { SpriteRenderer sprite="girl_arm_4" size=(4, 2.4) order=3 }
                node Arm_5 active=false pos=(0, -3.4, 0) { SpriteRenderer sprite="girl_arm_5" size=(4, 2.4) order=3 }
                node Mecha active=false pos=(1.6, -1.2, 0) { SpriteRenderer sprite="girl_mecha" size=(1.4, 1.4) order=3 }
                node Emo active=false pos=(1.6, 1.4, 0) { SpriteRenderer sprite="girl_emo" size=(1, 1) order=3 }
            }
        }
        node Sc00_Ship {
            SpriteRenderer sprite="up_sc00_ship" size=(10, 12)
            node Sc00_Up_Ship pos=(0, 0, -0.1) {
                SpriteRenderer sprite="up_sc00_ship_hull" size=(7, 4) order=1
                BoxCollider
            }
        }

        # The bookshelf: two cupboard doors under the books; the right one is locked early on
        # and hides the shared sketchbook.
        node Sc01_BookShelf {
            SpriteRenderer sprite="up_sc01_bookshelf" size=(10, 12)
            node Sc01_ShelfDoor_OpenLeft active=false pos=(-2.4, -2.5, -0.1) {
                SpriteRenderer sprite="up_sc01_shelfdoor_open_left" size=(4, 4) order=1
                BoxCollider
            }
            node Sc01_ShelfDoor_CloseLeft pos=(-2.4, -2.5, -0.2) {
                SpriteRenderer sprite="up_sc01_shelfdoor_close_left" size=(4, 4) order=3
                BoxCollider
            }
            node Sc01_ShelfDoor_OpenRight active=false pos=(2.4, -2.5, -0.1) {
                SpriteRenderer sprite="up_sc01_shelfdoor_open_right" size=(4, 4) order=1
                BoxCollider
                node Sc01_SketchBook pos=(0, 0, -0.05) {
                    SpriteRenderer sprite="sc01_sketchbook" size=(1.8, 2.2) order=2
                    BoxCollider
                }
            }
            node Sc01_ShelfDoor_CloseRight pos=(2.4, -2.5, -0.2) {
                SpriteRenderer sprite="up_sc01_shelfdoor_close_right" size=(4, 4) order=3
                BoxCollider
                # The carved handle, once stage 2 has fixed it on the pale mark.
                node Sc01_Up_Handle active=false pos=(-1.436, 0, -0.05) { SpriteRenderer sprite="up_sc01_handle" size=(0.7, 1.24) order=4 }
            }
        }
        node Sc01_ShelfLock { SpriteRenderer sprite="up_sc01_shelflock" size=(10, 12) }
        node Sc01_Hint {
            SpriteRenderer sprite="up_sc01_hint" size=(10, 12)
            node Note pos=(0, 0, -0.1) { SpriteRenderer sprite="up_sc01_hint_note" size=(7, 8) order=1 }
        }
        # The gear machine: three gears (the first seat empty until a gear is set) and a lever.
        node Sc01_Machine {
            SpriteRenderer sprite="up_sc01_machine" size=(10, 12)
            node Dial_Face pos=(0, 3.6, -0.05) { SpriteRenderer sprite="up_sc01_machine_numbers" size=(9, 1.2) order=1 }
            node Gear_00 active=false pos=(-2.6, 0.6, -0.1) {
                SpriteRenderer sprite="up_sc01_gear_big" size=(3.2, 3.2) order=2
                TweenRotation from=(0, 0, 0) to=(0, 0, -108) duration=2.5 curve=ease_in_out
            }
            node Gear_01 pos=(0.4, 0.6, -0.1) {
                SpriteRenderer sprite="up_sc01_gear_mid" size=(2.4, 2.4) order=2
                TweenRotation from=(0, 0, 0) to=(0, 0, 36) duration=2.5 curve=ease_in_out
            }
            node Gear_02 pos=(2.8, 0.6, -0.1) {
                SpriteRenderer sprite="up_sc01_gear_small" size=(1.6, 1.6) order=2
                TweenRotation from=(0, 0, 0) to=(0, 0, -144) duration=2.5 curve=ease_in_out
            }
            node Lever_Down active=false pos=(3.4, -3, -0.1) { SpriteRenderer sprite="up_sc01_lever_down" size=(1, 2) order=2 }
            node Lever_Up pos=(3.4, -2.4, -0.1) { SpriteRenderer sprite="up_sc01_lever_up" size=(1, 2) order=2 }
        }
        # The cabinet with its drawer (stage 1 locks it: its closed picture takes taps only once
        # the lock is off).
        node Sc01_Cabinet {
            SpriteRenderer sprite="up_sc01_cabinet" size=(10, 12)
            node Sc01_Drawer_Open active=false pos=(0, -1.5, -0.1) {
                SpriteRenderer sprite="up_sc01_drawer_open" size=(8, 4) order=1
                BoxCollider size=(8, 1.2, 0.1) center=(0, -1.4, 0)
            }
            node Sc01_Drawer_Close pos=(0, -1.5, -0.2) {
                SpriteRenderer sprite="up_sc01_drawer_close" size=(8, 3) order=3
                BoxCollider
            }
        }
        node Sc01_Box {
            SpriteRenderer sprite="up_sc01_box" size=(10, 12)
            node Sc01_Box_Open active=false pos=(0, 0, -0.1) {
                SpriteRenderer sprite="up_sc01_box_open" size=(6, 5) order=1
                BoxCollider
            }
            node Sc01_Box_Close pos=(0, 0, -0.2) {
                SpriteRenderer sprite="up_sc01_box_close" size=(6, 4) order=2
                BoxCollider
            }
        }
        node Sc01_Toolbox {
            SpriteRenderer sprite="up_sc01_toolbox" size=(10, 12)
            node Sc01_Toolbox_Open active=false pos=(0, 0, -0.1) {
                SpriteRenderer sprite="up_sc01_toolbox_open" size=(7, 5) order=1
                BoxCollider
            }
            node Sc01_Toolbox_Close pos=(0, 0, -0.2) {
                SpriteRenderer sprite="up_sc01_toolbox_close" size=(7, 4) order=2
                BoxCollider
                # The padlock on its front (drawn in the toolbox's picture): tapping it opens the
                # lock's close-up of that name, also while a stage keeps the lid from taps.
                node Sc01_Lock pos=(0, -0.1, -0.1) { BoxCollider size=(1.2, 1.6, 0.1) }
            }
        }
        # The toolbox's lock: it blinks when tried and opens only late in the story.
        node Sc01_Lock {
            SpriteRenderer sprite="up_sc01_lock" size=(10, 12)
            node Sc01_Up_Lock pos=(0, 0, -0.1) {
                SpriteRenderer sprite="up_sc01_up_lock" size=(3, 4) order=1
                BoxCollider
            }
            node Sc01_Box_Unlock pos=(0, 0, -0.2) { SpriteRenderer sprite="up_sc01_box_unlock" size=(3, 4) order=2 }
            node Sc01_Box_Unlock2 active=false pos=(0, 0, -0.3) { SpriteRenderer sprite="up_sc01_box_unlock2" size=(3, 4) order=3 }
        }
        # The shared sketchbook: three pages, a corner on each turns to the next.
        node Sc01_SketchBook {
            SpriteRenderer sprite="up_sc01_sketchbook" size=(10, 12)
            node Page_00 pos=(0, 0, -0.1) {
                SpriteRenderer sprite="up_sc01_sketch_page_00" size=(8, 10) order=1
                node Sc01_Sketchbook_01 pos=(3.2, -4.2, -0.05) {
                    SpriteRenderer sprite="page_corner" size=(1.4, 1.4) order=2
                    BoxCollider
                }
            }
            node Page_01 active=false pos=(0, 0, -0.1) {
                SpriteRenderer sprite="up_sc01_sketch_page_01" size=(8, 10) order=1
                node Sc01_Sketchbook_02 pos=(3.2, -4.2, -0.05) {
                    SpriteRenderer sprite="page_corner" size=(1.4, 1.4) order=2
                    BoxCollider
                }
            }
            node Page_02 active=false pos=(0, 0, -0.1) {
                SpriteRenderer sprite="up_sc01_sketch_page_02" size=(8, 10) order=1
                node Sc01_Sketchbook_03 pos=(3.2, -4.2, -0.05) {
                    SpriteRenderer sprite="page_corner" size=(1.4, 1.4) order=2
                    BoxCollider
                }
            }
            node Turn_00 active=false pos=(0, 0, -0.3) { SpriteRenderer sprite="page_turn_00" size=(8, 10) order=4 }
            node Turn_01 active=false pos=(0, 0, -0.3) { SpriteRenderer sprite="page_turn_01" size=(8, 10) order=4 }
        }

        node Sc02_Fall {
            SpriteRenderer sprite="up_sc02_fall" size=(10, 12)
            node Sc02_Up_Fall pos=(0, 0, -0.1) {
                SpriteRenderer sprite="up_sc02_up_fall" size=(6, 8) order=1
                BoxCollider
            }
        }

        node Sc03_Microscope {
            SpriteRenderer sprite="up_sc03_microscope" size=(10, 12)
            node Sc03_Up_Microscope pos=(0, 0, -0.1) {
                SpriteRenderer sprite="up_sc03_up_microscope" size=(5, 7) order=1
                BoxCollider
            }
            node Lens active=false pos=(0, 2, -0.2) { SpriteRenderer sprite="up_sc03_lens" size=(1.2, 1.2) order=2 }
        }
        # The furnace: its underside early on, its door once it can be opened.
        node Sc03_Furnace_Under {
            SpriteRenderer sprite="up_sc03_furnace_under" size=(10, 12)
            node Sc03_Up_Furnace pos=(0, 0, -0.1) {
                SpriteRenderer sprite="up_sc03_up_furnace" size=(6, 5) order=1
                BoxCollider
            }
        }
        node Sc03_Furnace_Door {
            SpriteRenderer sprite="up_sc03_furnace_door" size=(10, 12)
            node Sc03_Furnace_Open active=false pos=(0, 0, -0.1) {
                SpriteRenderer sprite="up_sc03_furnace_open" size=(6, 6) order=1
                BoxCollider
            }
            node Sc03_Furnace_Close pos=(0, 0, -0.2) {
                SpriteRenderer sprite="up_sc03_furnace_close" size=(6, 6) order=2
                BoxCollider
            }
        }
        node Sc03_Desk {
            SpriteRenderer sprite="up_sc03_desk" size=(10, 12)
            node Sc03_Drawer_Open active=false pos=(-2.4, -1, -0.1) {
                SpriteRenderer sprite="up_sc03_drawer_open" size=(4, 3) order=1
                BoxCollider
            }
            node Sc03_Drawer_Close pos=(-2.4, -1, -0.2) {
                SpriteRenderer sprite="up_sc03_drawer_close" size=(4, 2) order=2
                BoxCollider
            }
            node Sc03_Pull_Open active=false pos=(2.4, -1, -0.1) {
                SpriteRenderer sprite="up_sc03_pull_open" size=(3, 3) order=1
                BoxCollider
            }
            node Sc03_Pull_Close pos=(2.4, -1, -0.2) {
                SpriteRenderer sprite="up_sc03_pull_close" size=(3, 2) order=2
                BoxCollider
            }
        }
        node Sc03_Box {
            SpriteRenderer sprite="up_sc03_box" size=(10, 12)
            node Sc03_Box_Open active=false pos=(0, 0, -0.1) {
                SpriteRenderer sprite="up_sc03_box_open" size=(6, 5) order=1
                BoxCollider
            }
            node Sc03_Box_Close pos=(0, 0, -0.2) {
                SpriteRenderer sprite="up_sc03_box_close" size=(6, 4) order=2
                BoxCollider
            }
            node Sc03_Button_00 pos=(-1.5, -3.4, -0.2) { SpriteRenderer sprite="up_sc03_button" size=(1.2, 1.2) order=2 }
            node Sc03_Button_01 pos=(1.5, -3.4, -0.2) { SpriteRenderer sprite="up_sc03_button" size=(1.2, 1.2) order=2 }
        }
        node Sc03_Lock {
            SpriteRenderer sprite="up_sc03_lock" size=(10, 12)
            node Sc03_Up_Lock pos=(0, 0, -0.1) {
                SpriteRenderer sprite="up_sc03_up_lock" size=(3, 4) order=1
                BoxCollider
            }
        }

        # The shack: its barred door early on, its room later.
        node Sc04_Door {
            SpriteRenderer sprite="up_sc04_door" size=(10, 12)
            node Chain pos=(0, 0, -0.1) { SpriteRenderer sprite="up_sc04_chain" size=(5, 5) order=1 }
        }
        node Sc04_Room { SpriteRenderer sprite="up_sc04_room" size=(10, 12) }

        node Sc05_Fill {
            SpriteRenderer sprite="up_sc05_fill" size=(10, 12)
            node Sc05_Up_Fill pos=(0, 0, -0.1) {
                SpriteRenderer sprite="up_sc05_up_fill" size=(6, 4) order=1
                BoxCollider
            }
            # The hole dug with the scoop: there, but not yet seen, in stage 5, which fades it in.
            node Sc05_Hole active=false pos=(0, 0, -0.2) {
                SpriteRenderer sprite="up_sc05_hole" size=(2, 2) order=2
                BoxCollider
                TweenAlpha from=0 to=1 duration=2
            }
        }
    }

    # The close-up blocker: in front of every close-up.
    node Blocker active=false pos=(0, 0, -1) { BoxCollider size=(10.8, 19.2, 0.1) }
}
