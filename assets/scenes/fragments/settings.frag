# The settings panel, shared by the title and the stage menu: the player's music and effects
# volumes, text speed and display of tappable spots. Included inside a scene's UI node; its
# buttons call the panel's own component (UI_Settings). The panel keeps its content below y 200,
# clear of the rectangle ad over the top of the screen. Up and Down choose a row, Left and Right
# change it (keys taken before anything under the panel), Escape closes.
node Settings active=false {
    UIPanel depth=35
    UI_Settings obj=@UI/Settings
        values=[@UI/Settings/Music/Value, @UI/Settings/Effects/Value, @UI/Settings/Speed/Value, @UI/Settings/Spots/Value]
        focus=[@UI/Settings/Music/Focus, @UI/Settings/Effects/Focus, @UI/Settings/Speed/Focus, @UI/Settings/Spots/Focus]
    node Backdrop { UISprite sprite="panel_backdrop" width=1080 height=1920 color=#000000c0  BoxCollider2D }
    node Frame pos=(0, -360, 0) { UISprite sprite="menu_frame" width=860 height=1060 depth=1 }
    node Heading pos=(0, 90, 0) { UILabel text="Settings" width=700 font_size=56 alignment=center depth=2 }
    node Music pos=(0, -60, 0) {
        node Focus { UISprite sprite="settings_focus" width=780 height=140 depth=2 }
        node Name pos=(-180, 0, 0) { UILabel text="Music" width=320 font_size=40 depth=3 }
        node BtnMusicDown pos=(80, 0, 0) {
            UISprite sprite="btn_step_down" width=110 height=110 depth=3
            BoxCollider2D
            UIButton on_click={ target=@UI/Settings call="UI_Settings.MusicStep(-1)" }
        }
        node Value pos=(205, 0, 0) { UILabel text="" width=140 font_size=40 alignment=center depth=3 }
        node BtnMusicUp pos=(330, 0, 0) {
            UISprite sprite="btn_step_up" width=110 height=110 depth=3
            BoxCollider2D
            UIButton on_click={ target=@UI/Settings call="UI_Settings.MusicStep(1)" }
        }
    }
    node Effects pos=(0, -210, 0) {
        node Focus active=false { UISprite sprite="settings_focus" width=780 height=140 depth=2 }
        node Name pos=(-180, 0, 0) { UILabel text="Effects" width=320 font_size=40 depth=3 }
        node BtnEffectsDown pos=(80, 0, 0) {
            UISprite sprite="btn_step_down" width=110 height=110 depth=3
            BoxCollider2D
            UIButton on_click={ target=@UI/Settings call="UI_Settings.EffectsStep(-1)" }
        }
        node Value pos=(205, 0, 0) { UILabel text="" width=140 font_size=40 alignment=center depth=3 }
        node BtnEffectsUp pos=(330, 0, 0) {
            UISprite sprite="btn_step_up" width=110 height=110 depth=3
            BoxCollider2D
            UIButton on_click={ target=@UI/Settings call="UI_Settings.EffectsStep(1)" }
        }
    }
    node Speed pos=(0, -360, 0) {
        node Focus active=false { UISprite sprite="settings_focus" width=780 height=140 depth=2 }
        node Name pos=(-225, 0, 0) { UILabel text="Text speed" width=230 font_size=40 depth=3 }
        node BtnSpeedDown pos=(-20, 0, 0) {
            UISprite sprite="btn_step_left" width=110 height=110 depth=3
            BoxCollider2D
            UIButton on_click={ target=@UI/Settings call="UI_Settings.SpeedStep(-1)" }
        }
        node Value pos=(155, 0, 0) { UILabel text="" width=240 font_size=40 alignment=center depth=3 }
        node BtnSpeedUp pos=(330, 0, 0) {
            UISprite sprite="btn_step_right" width=110 height=110 depth=3
            BoxCollider2D
            UIButton on_click={ target=@UI/Settings call="UI_Settings.SpeedStep(1)" }
        }
    }
    node Spots pos=(0, -510, 0) {
        node Focus active=false { UISprite sprite="settings_focus" width=780 height=140 depth=2 }
        node Name pos=(-225, 0, 0) { UILabel text="Show spots" width=230 font_size=40 depth=3 }
        node BtnSpotsDown pos=(-20, 0, 0) {
            UISprite sprite="btn_step_left" width=110 height=110 depth=3
            BoxCollider2D
            UIButton on_click={ target=@UI/Settings call="UI_Settings.SpotsStep(-1)" }
        }
        node Value pos=(155, 0, 0) { UILabel text="" width=240 font_size=30 alignment=center depth=3 }
        node BtnSpotsUp pos=(330, 0, 0) {
            UISprite sprite="btn_step_right" width=110 height=110 depth=3
            BoxCollider2D
            UIButton on_click={ target=@UI/Settings call="UI_Settings.SpotsStep(1)" }
        }
    }
    node KeysHelp pos=(0, -630, 0) {
        UILabel text="Arrow keys: choose and change. Esc: close." width=740 font_size=28 alignment=center depth=2 color=#e6bf6cff
    }
    # The keyboard: buttons without a hit area, so nothing under the panel takes these keys.
    node KeyUp { UIButton keys=[Up] key_order=-1 on_click={ target=@UI/Settings call="UI_Settings.MoveFocus(-1)" } }
    node KeyDown { UIButton keys=[Down] key_order=-1 on_click={ target=@UI/Settings call="UI_Settings.MoveFocus(1)" } }
    node KeyLeft { UIButton keys=[Left] key_order=-1 on_click={ target=@UI/Settings call="UI_Settings.ChangeFocused(-1)" } }
    node KeyRight { UIButton keys=[Right] key_order=-1 on_click={ target=@UI/Settings call="UI_Settings.ChangeFocused(1)" } }
    node BtnSettingsClose pos=(0, -780, 0) {
        UISprite sprite="btn_menu_close" width=400 height=140 depth=2
        BoxCollider2D
        UIButton keys=[Escape, BackSpace, S] key_order=-1 on_click={ target=@UI/Settings call="UI_Settings.Close" }
        node Label { UILabel text="Close" width=360 font_size=40 alignment=center depth=3 }
    }
}
