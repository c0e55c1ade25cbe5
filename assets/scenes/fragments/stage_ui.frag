# The UI shared by every stage scene: toolbars, dialogue, speakers, menu, hint panel, stage clear,
# chapter joint and the two fades. Included at the root of a stage scene:
#
#   include "fragments/stage_ui.frag"
#
# and referred to by the scene's controller as ui=@UI btn=@UI, its ItemManager as
# item_box=[@UI/Toolbar/Top/ItemBox00, ... @UI/Toolbar/Top/ItemBox05].
#
# Layout (UI pixels, origin at the screen centre, y up, 1080x1920): the top bar is 256 high at
# the top of the screen (the toolbar moves it below the unsafe area), the bottom bar 256 high
# with its lower edge 140 above the bottom, over the banner ad. Buttons are named after the
# BtnManager method they call; a name repeats only in panels never shown together. A button's
# keys are its keyboard shortcuts; where several take a key, the first one a tap could reach
# now is pressed. The six item boxes are copies of prefabs/ItemBox.scene.
# The ad manager: in a run started at the first scene it already exists and this copy removes
# itself; a stage started directly (--scene) gets its ads brought up by it.
node AdManager { AdManager }

node UI layer=ui {
    UIManager tool=@UI menu=@UI joint=@UI hint=@UI clear=@UI text=@UI chara=@UI
              mid_fade=@UI/MidFade top_fade=@UI/TopFade text_dl=@UI
    BtnManager
    HintTextDL splittags=["@@"]
    UI_Text text_labels=@UI/Toolbar/Bottom/TextFrame/Dialogue
    UI_Toolbar obj=@UI/Toolbar
        top={ obj=@UI/Toolbar/Top menu=@UI/Toolbar/Top/BtnMenuShow hint=@UI/Toolbar/Top/BtnHintMenuShow
              location_frame=@UI/Toolbar/Top/LocationFrame
              location_label=@UI/Toolbar/Top/LocationFrame/LocationLabel }
        bottom={ obj=@UI/Toolbar/Bottom text_frame=@UI/Toolbar/Bottom/TextFrame
                 chara_frame=@UI/Toolbar/Bottom/CharaFrame }
        move={ obj=@UI/Toolbar/Bottom/MoveBar btn_left=@UI/Toolbar/Bottom/MoveBar/BtnMoveLeft
               btn_right=@UI/Toolbar/Bottom/MoveBar/BtnMoveRight btn_center=@UI/Toolbar/Bottom/MoveBar/BtnMoveCenter }
        action={ obj=@UI/Toolbar/Bottom/ActionBar btn_tap=@UI/Toolbar/Bottom/ActionBar/BtnTap
                 btn_back=@UI/Toolbar/Bottom/ActionBar/BtnBack btn_close=@UI/Toolbar/Bottom/ActionBar/BtnClose }
    UI_Character chara_left=@UI/Cast/Left chara_right=@UI/Cast/Right chara_center=@UI/Cast/Center
        name_frame=@UI/Toolbar/Bottom/CharaFrame name_labels=@UI/Toolbar/Bottom/CharaFrame/SpeakerName
        setting=[
            { name="Traveller" chara_obj=@UI/Cast/Man chara_face=@UI/Cast/Man/Face tag=Man },
            { name="Girl" chara_obj=@UI/Cast/Girl chara_face=@UI/Cast/Girl/Face tag=Girl },
            { name="Trader" chara_obj=@UI/Cast/Trader chara_face=@UI/Cast/Trader/Face tag=Trader },
            { name="Guest" chara_obj=@UI/Cast/Guest_01 chara_face=@UI/Cast/Guest_01/Face tag=Guest_01 },
            { name="Guest" chara_obj=@UI/Cast/Guest_02 chara_face=@UI/Cast/Guest_02/Face tag=Guest_02 },
            { name="Guest" chara_obj=@UI/Cast/Guest_03 chara_face=@UI/Cast/Guest_03/Face tag=Guest_03 }
        ]
    UI_Menu obj=@UI/Menu close=@UI/Menu/BtnMenuClose st_num_01=@UI/Menu/StageNum
    UI_Hint obj=@UI/Hint
        hint_view=[@UI/Hint/View0, @UI/Hint/View1, @UI/Hint/View2]
        hint_tab=[@UI/Hint/Tabs/Selected0, @UI/Hint/Tabs/Selected1, @UI/Hint/Tabs/Selected2]
        hint_tab_off=[@UI/Hint/Tabs/BtnHint, @UI/Hint/Tabs/BtnHint2, @UI/Hint/Tabs/BtnAnswer]
        hint_label=[@UI/Hint/View0/Content/Label, @UI/Hint/View1/Content/Label, @UI/Hint/View2/Content/Label]
        movie_window=@UI/Hint/MovieWindow AdNG=@UI/Hint/AdNG hint_frame=@UI/Hint/Frame
    UI_Clear obj=@UI/Clear bases=@UI/Clear/Base btn_clear=@UI/Clear/BtnClear
    UI_Joint obj=@UI/Joint st_num_01=@UI/Joint/StageNum

    # The speakers stand over the world, under the toolbar, full length on one ground line: each
    # body's lower edge at y -600, so the boots (40 above it) end at the bottom bar's top edge
    # whatever the speaker's height. Left, Right and Center only mark the three places. A body carries all
    # but the eyes, brows and mouth, which its Face draws; a line's face= names one of the
    # faces listed on that Face (the first is the scene's default). The girl's body has a
    # second picture, her changed look, for her lines after the change.
    node Cast {
        UIPanel depth=5
        node Left pos=(-300, -220, 0) { UISprite sprite="chara_spot" width=20 height=20 color=#ffffff00 }
        node Right pos=(300, -220, 0) { UISprite sprite="chara_spot" width=20 height=20 color=#ffffff00 }
        node Center pos=(0, -220, 0) { UISprite sprite="chara_spot" width=20 height=20 color=#ffffff00 }
        node Man active=false pos=(0, -220, 0) {
            UISprite sprite="chara_man" width=420 height=760
            node Face pos=(0, 250, 0) {
                UISprite sprite="face_man" width=220 height=220 depth=1
                UI_SpriteController sprite=@. sprites=["face_man", "face_man_1", "face_man_2", "face_man_3", "face_man_4", "face_man_5"]
            }
        }
        node Girl active=false pos=(0, -260, 0) {
            UISprite sprite="chara_girl" width=380 height=680
            UI_SpriteController sprite=@. sprites=["chara_girl", "chara_girl_changed"]
            node Face pos=(0, 220, 0) {
                UISprite sprite="face_girl" width=200 height=200 depth=1
                UI_SpriteController sprite=@. sprites=["face_girl", "face_girl_1", "face_girl_2", "face_girl_3", "face_girl_4", "face_girl_5"]
            }
        }
        node Trader active=false pos=(0, -220, 0) {
            UISprite sprite="chara_trader" width=420 height=760
            node Face pos=(0, 250, 0) {
                UISprite sprite="face_trader" width=220 height=220 depth=1
                UI_SpriteController sprite=@. sprites=["face_trader", "face_trader_1", "face_trader_2", "face_trader_3", "face_trader_4", "face_trader_5"]
            }
        }
        node Guest_01 active=false pos=(0, -230, 0) {
            UISprite sprite="chara_guest_01" width=400 height=740
            node Face pos=(0, 240, 0) {
                UISprite sprite="face_guest_01" width=210 height=210 depth=1
                UI_SpriteController sprite=@. sprites=["face_guest_01", "face_guest_01_1", "face_guest_01_2", "face_guest_01_3", "face_guest_01_4", "face_guest_01_5"]
            }
        }
        node Guest_02 active=false pos=(0, -230, 0) {
            UISprite sprite="chara_guest_02" width=400 height=740
            node Face pos=(0, 240, 0) {
                UISprite sprite="face_guest_02" width=210 height=210 depth=1
                UI_SpriteController sprite=@. sprites=["face_guest_02", "face_guest_02_1", "face_guest_02_2", "face_guest_02_3", "face_guest_02_4", "face_guest_02_5"]
            }
        }
        node Guest_03 active=false pos=(0, -230, 0) {
            UISprite sprite="chara_guest_03" width=400 height=740
            node Face pos=(0, 240, 0) {
                UISprite sprite="face_guest_03" width=210 height=210 depth=1
                UI_SpriteController sprite=@. sprites=["face_guest_03", "face_guest_03_1", "face_guest_03_2", "face_guest_03_3", "face_guest_03_4", "face_guest_03_5"]
            }
        }
    }

    # The outlines of the tappable spots, shown for a moment on request (GameManager::ShowSpots).
    node Spots { UIPanel depth=8 }

    node Toolbar {
        UIPanel depth=10
        # Top bar: menu and hint buttons, the location's name, the item boxes.
        node Top pos=(0, 832, 0) {
            UISprite sprite="toolbar_top" width=1080 height=256
            BoxCollider2D
            TweenAlpha from=0 to=1 duration=1
            UI_Fade tween=@UI/Toolbar/Top
            node BtnMenuShow pos=(-470, 70, 0) {
                UISprite sprite="btn_menu" width=100 height=100 depth=1
                BoxCollider2D
                UIButton keys=[M] on_click="BtnManager.BtnMenuShow"
            }
            # Tab shows the tappable spots whenever the bars are there.
            node SpotsKey { UIButton keys=[Tab] key_order=1 on_click="BtnManager.BtnSpots" }
            node BtnHintMenuShow pos=(470, 70, 0) {
                UISprite sprite="btn_hint" width=100 height=100 depth=1
                BoxCollider2D
                UIButton keys=[H] on_click="BtnManager.BtnHintMenuShow"
            }
            node LocationFrame pos=(0, 70, 0) {
                UISprite sprite="location_frame" width=600 height=80 depth=1
                node LocationLabel { UILabel text="" width=580 font_size=40 alignment=center depth=2 }
            }
            instance "prefabs/ItemBox.scene" name=ItemBox00 pos=(-450, -55, 0) UIButton.on_click="BtnManager.BtnItemSelect(ItemBox00)"
            instance "prefabs/ItemBox.scene" name=ItemBox01 pos=(-270, -55, 0) UIButton.on_click="BtnManager.BtnItemSelect(ItemBox01)"
            instance "prefabs/ItemBox.scene" name=ItemBox02 pos=(-90, -55, 0) UIButton.on_click="BtnManager.BtnItemSelect(ItemBox02)"
            instance "prefabs/ItemBox.scene" name=ItemBox03 pos=(90, -55, 0) UIButton.on_click="BtnManager.BtnItemSelect(ItemBox03)"
            instance "prefabs/ItemBox.scene" name=ItemBox04 pos=(270, -55, 0) UIButton.on_click="BtnManager.BtnItemSelect(ItemBox04)"
            instance "prefabs/ItemBox.scene" name=ItemBox05 pos=(450, -55, 0) UIButton.on_click="BtnManager.BtnItemSelect(ItemBox05)"
        }
        # Bottom bar: the dialogue frame with the speaker's name, and the move bar or the action bar.
        node Bottom pos=(0, -692, 0) {
            UISprite sprite="toolbar_bottom" width=1080 height=256
            BoxCollider2D
            TweenAlpha from=0 to=1 duration=1
            UI_Fade tween=@UI/Toolbar/Bottom
            node TextFrame active=false pos=(-110, 0, 0) {
                UISprite sprite="text_frame" width=820 height=230 depth=1
                node Dialogue pos=(0, -5, 0) { UILabel text="" width=740 font_size=36 depth=2 }
            }
            node CharaFrame active=false pos=(-330, 150, 0) {
                UISprite sprite="chara_frame" width=360 height=70 depth=1
                NamePlate label=@./SpeakerName
                node SpeakerName { UILabel text="" width=340 font_size=34 alignment=center depth=2 }
            }
            node MoveBar active=false {
                node BtnMoveLeft pos=(-430, 0, 0) {
                    UISprite sprite="btn_move_left" width=180 height=180 depth=3
                    BoxCollider2D
                    UIButton keys=[Left] on_click="BtnManager.BtnMoveLeft"
                }
                node BtnMoveCenter pos=(0, 0, 0) {
                    UISprite sprite="btn_move_center" width=180 height=180 depth=3
                    BoxCollider2D
                    UIButton keys=[Down] on_click="BtnManager.BtnMoveCenter"
                }
                node BtnMoveRight pos=(430, 0, 0) {
                    UISprite sprite="btn_move_right" width=180 height=180 depth=3
                    BoxCollider2D
                    UIButton keys=[Right] on_click="BtnManager.BtnMoveRight"
                }
            }
            node ActionBar active=false {
                node BtnTap active=false pos=(420, 0, 0) {
                    UISprite sprite="btn_tap" width=200 height=200 depth=3
                    BoxCollider2D
                    UIButton keys=[Space, Return] on_click="BtnManager.BtnTap"
                }
                node BtnBack active=false pos=(420, 0, 0) {
                    UISprite sprite="btn_back" width=200 height=200 depth=3
                    BoxCollider2D
                    UIButton keys=[Escape, BackSpace] on_click="BtnManager.BtnBack"
                }
                node BtnClose active=false pos=(420, 0, 0) {
                    UISprite sprite="btn_close" width=200 height=200 depth=3
                    BoxCollider2D
                    UIButton keys=[Escape, BackSpace] on_click="BtnManager.BtnClose"
                }
            }
        }
    }

    # The panels keep their content below y 200: the rectangle ad is shown over the top of the
    # screen while the menu, the hint panel or the joint is open.

    # The pause menu; its backdrop takes every tap outside its buttons.
    node Menu active=false {
        UIPanel depth=30
        node Backdrop { UISprite sprite="panel_backdrop" width=1080 height=1920 color=#000000c0  BoxCollider2D }
        node Frame pos=(0, -375, 0) { UISprite sprite="menu_frame" width=860 height=1090 depth=1 }
        node Heading pos=(0, 90, 0) { UILabel text="Menu" width=700 font_size=56 alignment=center depth=2 }
        node StageNum pos=(0, -30, 0) { UISprite sprite="stage_num_00" width=300 height=100 depth=2 }
        # The player's comforts: the settings, the story so far, the tappable spots.
        node BtnSettings pos=(-270, -175, 0) {
            UISprite sprite="btn_tile_settings" width=240 height=150 depth=2
            BoxCollider2D
            UIButton keys=[S] on_click="BtnManager.BtnSettings"
            node Label pos=(0, -40, 0) { UILabel text="Settings" width=230 font_size=30 alignment=center depth=3 }
        }
        node BtnHistory pos=(0, -175, 0) {
            UISprite sprite="btn_tile_history" width=240 height=150 depth=2
            BoxCollider2D
            UIButton keys=[L] on_click="BtnManager.BtnHistory"
            node Label pos=(0, -40, 0) { UILabel text="Story so far" width=230 font_size=30 alignment=center depth=3 }
        }
        node BtnSpots pos=(270, -175, 0) {
            UISprite sprite="btn_tile_spots" width=240 height=150 depth=2
            BoxCollider2D
            UIButton keys=[Tab] on_click="BtnManager.BtnSpots"
            node Label pos=(0, -40, 0) { UILabel text="Show spots" width=230 font_size=30 alignment=center depth=3 }
        }
        node BtnRetry pos=(0, -340, 0) {
            UISprite sprite="btn_retry" width=560 height=140 depth=2
            BoxCollider2D
            UIButton on_click="BtnManager.BtnRetry"
            node Label { UILabel text="Retry this stage" width=520 font_size=40 alignment=center depth=3 }
        }
        node BtnStageSelect pos=(0, -490, 0) {
            UISprite sprite="btn_stage_select" width=560 height=140 depth=2
            BoxCollider2D
            UIButton on_click="BtnManager.BtnStageSelect"
            node Label { UILabel text="Stage select" width=520 font_size=40 alignment=center depth=3 }
        }
        node BtnTitle pos=(0, -640, 0) {
            UISprite sprite="btn_title" width=560 height=140 depth=2
            BoxCollider2D
            UIButton on_click="BtnManager.BtnTitle"
            node Label { UILabel text="Back to the title" width=520 font_size=40 alignment=center depth=3 }
        }
        node BtnMenuClose pos=(0, -800, 0) {
            UISprite sprite="btn_menu_close" width=400 height=140 depth=2
            BoxCollider2D
            UIButton keys=[Escape, BackSpace] on_click="BtnManager.BtnMenuClose"
            node Label { UILabel text="Close" width=360 font_size=40 alignment=center depth=3 }
        }
    }

    # The hint panel: three tabs, each behind a rewarded video until unlocked. A tab's text is
    # dragged up and down inside its view, between the tabs and the close button, and shows only
    # there; the view's collider takes the drags, so the label has none.
    node Hint active=false {
        UIPanel depth=40
        node Backdrop { UISprite sprite="panel_backdrop" width=1080 height=1920 color=#000000c0  BoxCollider2D }
        node Frame pos=(0, -330, 0) { UISprite sprite="hint_frame" width=940 height=1060 depth=1 }
        node Tabs pos=(0, 110, 0) {
            node BtnHint pos=(-300, 0, 0) {
                UISprite sprite="hint_tab_off" width=280 height=120 depth=2
                BoxCollider2D
                UIButton on_click="BtnManager.BtnHint"
                node Label { UILabel text="Hint 1" width=260 font_size=36 alignment=center depth=3 }
            }
            node BtnHint2 active=false pos=(0, 0, 0) {
                UISprite sprite="hint_tab_off" width=280 height=120 depth=2
                BoxCollider2D
                UIButton on_click="BtnManager.BtnHint2"
                node Label { UILabel text="Hint 2" width=260 font_size=36 alignment=center depth=3 }
            }
            node BtnAnswer active=false pos=(300, 0, 0) {
                UISprite sprite="hint_tab_off" width=280 height=120 depth=2
                BoxCollider2D
                UIButton on_click="BtnManager.BtnAnswer"
                node Label { UILabel text="Answer" width=260 font_size=36 alignment=center depth=3 }
            }
            node Selected0 active=false pos=(-300, -70, 0) { UISprite sprite="hint_tab_on" width=280 height=16 depth=4 }
            node Selected1 active=false pos=(0, -70, 0) { UISprite sprite="hint_tab_on" width=280 height=16 depth=4 }
            node Selected2 active=false pos=(300, -70, 0) { UISprite sprite="hint_tab_on" width=280 height=16 depth=4 }
        }
        node View0 active=false pos=(0, -350, 0) {
            UIScrollView size=(860, 680)
            BoxCollider2D
            node Content { node Label pos=(0, 290, 0) { UILabel text="" width=820 font_size=40 depth=2 grow=true } }
        }
        node View1 active=false pos=(0, -350, 0) {
            UIScrollView size=(860, 680)
            BoxCollider2D
            node Content { node Label pos=(0, 290, 0) { UILabel text="" width=820 font_size=40 depth=2 grow=true } }
        }
        node View2 active=false pos=(0, -350, 0) {
            UIScrollView size=(860, 680)
            BoxCollider2D
            node Content { node Label pos=(0, 290, 0) { UILabel text="" width=820 font_size=40 depth=2 grow=true } }
        }
        node MovieWindow active=false pos=(0, -360, 0) {
            UISprite sprite="movie_window" width=820 height=600 depth=5
            node Message pos=(0, 120, 0) {
                UILabel text="Watch a short video to see this hint?" width=740 font_size=40 alignment=center depth=6
            }
            node BtnHintYes pos=(-190, -160, 0) {
                UISprite sprite="btn_yes" width=300 height=130 depth=6
                BoxCollider2D
                UIButton on_click="BtnManager.BtnHintYes"
                node Label { UILabel text="Watch" width=280 font_size=40 alignment=center depth=7 }
            }
            node BtnHintNo pos=(190, -160, 0) {
                UISprite sprite="btn_no" width=300 height=130 depth=6
                BoxCollider2D
                UIButton on_click="BtnManager.BtnHintNo"
                node Label { UILabel text="Not now" width=280 font_size=40 alignment=center depth=7 }
            }
        }
        node AdNG active=false pos=(0, -360, 0) {
            UISprite sprite="adng_notice" width=820 height=500 depth=8
            BoxCollider2D
            UIButtonActive button=@UI/Hint/AdNG
            node Message pos=(0, 90, 0) {
                UILabel text="No video could be shown just now. Please try again later." width=740 font_size=38 alignment=center depth=9
            }
            node BtnAdNGClose pos=(0, -140, 0) {
                UISprite sprite="btn_ok" width=300 height=130 depth=9
                BoxCollider2D
                UIButton on_click={ target=@UI/Hint/AdNG call="UIButtonActive.InActive" }
                node Label { UILabel text="OK" width=280 font_size=40 alignment=center depth=10 }
            }
        }
        node BtnHintMenuClose pos=(0, -780, 0) {
            UISprite sprite="btn_hint_close" width=400 height=130 depth=2
            BoxCollider2D
            UIButton keys=[Escape, BackSpace] on_click="BtnManager.BtnHintMenuClose"
            node Label { UILabel text="Close" width=360 font_size=40 alignment=center depth=3 }
        }
    }

    # The story so far: every line shown in this stage, with its speaker, the latest at the
    # bottom; dragged up and down inside its view.
    node History active=false {
        UIPanel depth=45
        UI_History obj=@UI/History label=@UI/History/View/Content/Label view=@UI/History/View
        node Backdrop { UISprite sprite="panel_backdrop" width=1080 height=1920 color=#000000c0  BoxCollider2D }
        node Frame pos=(0, -330, 0) { UISprite sprite="hint_frame" width=940 height=1060 depth=1 }
        node Heading pos=(0, 110, 0) { UILabel text="The story so far" width=800 font_size=48 alignment=center depth=2 }
        node View pos=(0, -330, 0) {
            UIScrollView size=(860, 720)
            BoxCollider2D
            node Content { node Label pos=(0, 330, 0) { UILabel text="" width=820 font_size=34 depth=2 grow=true } }
        }
        node BtnHistoryClose pos=(0, -780, 0) {
            UISprite sprite="btn_hint_close" width=400 height=130 depth=2
            BoxCollider2D
            UIButton keys=[Escape, BackSpace, L] key_order=-1 on_click="BtnManager.BtnHistoryClose"
            node Label { UILabel text="Close" width=360 font_size=40 alignment=center depth=3 }
        }
    }

    include "fragments/settings.frag"

    # The stage clear: the backdrop fades in, then the clear button, which takes taps only once
    # it is fully shown.
    node Clear active=false {
        UIPanel depth=50
        node Base { UISprite sprite="clear_base" width=1080 height=1920 color=#00000000  BoxCollider2D
                    TweenAlpha from=0 to=0.85 duration=1 }
        node BtnClear pos=(0, 0, 0) {
            UISprite sprite="btn_clear" width=760 height=320 depth=1 color=#ffffff00
            BoxCollider2D enabled=false
            TweenAlpha from=0 to=1 duration=1
            UIButton on_click="BtnManager.BtnClear"
            node Label pos=(0, 35, 0) { UILabel text="Stage clear!" width=700 font_size=72 alignment=center depth=2 }
            node TapToGoOn pos=(0, -62, 0) { UILabel text="Tap to continue" width=700 font_size=32 alignment=center depth=2 color=#f0e6c8ff }
        }
    }

    # The chapter joint: on to the next stage, again, or out.
    node Joint active=false {
        UIPanel depth=60
        node Backdrop { UISprite sprite="joint_backdrop" width=1080 height=1920 color=#000000e0  BoxCollider2D }
        node StageNum pos=(0, 110, 0) { UISprite sprite="stage_num_00" width=360 height=120 depth=1 }
        node Heading pos=(0, -20, 0) { UILabel text="Chapter complete" width=800 font_size=56 alignment=center depth=1 }
        node BtnNext pos=(0, -190, 0) {
            UISprite sprite="btn_next" width=560 height=140 depth=1
            BoxCollider2D
            UIButton on_click="BtnManager.BtnNext"
            node Label { UILabel text="Next chapter" width=520 font_size=40 alignment=center depth=2 }
        }
        node BtnRetry pos=(0, -360, 0) {
            UISprite sprite="btn_retry" width=560 height=140 depth=1
            BoxCollider2D
            UIButton on_click="BtnManager.BtnRetry"
            node Label { UILabel text="Play again" width=520 font_size=40 alignment=center depth=2 }
        }
        node BtnTitle pos=(0, -530, 0) {
            UISprite sprite="btn_title" width=560 height=140 depth=1
            BoxCollider2D
            UIButton on_click="BtnManager.BtnTitle"
            node Label { UILabel text="Title" width=520 font_size=40 alignment=center depth=2 }
        }
        node BtnSelect pos=(0, -700, 0) {
            UISprite sprite="btn_select" width=560 height=140 depth=1
            BoxCollider2D
            UIButton on_click="BtnManager.BtnSelect"
            node Label { UILabel text="Stage select" width=520 font_size=40 alignment=center depth=2 }
        }
    }

    # Fades: the middle one for stage effects, the top one the black cover of scene changes and
    # location moves (its collider takes taps while it covers the screen).
    node MidFade active=false {
        UIPanel depth=90
        UISprite sprite="fade" width=1080 height=1920 color=#00000000
        BoxCollider2D enabled=false
        TweenAlpha from=0 to=1 duration=1
        UI_Fade tween=@UI/MidFade
    }
    node TopFade {
        UIPanel depth=100
        UISprite sprite="fade" width=1080 height=1920 color=#000000ff
        BoxCollider2D
        TweenAlpha from=0 to=1 duration=1
        UI_Fade tween=@UI/TopFade
    }
}
