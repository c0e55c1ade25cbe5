# The questionnaire panel, included in a scene's UI node. The definition (fetched when the
# scene starts) makes the question pages under Panel/Pages from prefabs/QuestionnairePage; the
# pages are kept in the order of their names, so the intro is "Page00" and the sending and
# thank-you pages sort after every "PageNN" ("PageSend", then "PageThanks"). Pages must stay the
# panel's first child, and the scene's way in (the `entry` button) is the scene's own.
#
# Layout (UI pixels about the screen centre): the board is 980 x 1560; its title sits at the top,
# the page in the middle, the Back / Next / Send bar at the bottom.
node Questionnaire {
    AppliQuestionnaire
        fixed_page=[@./Panel/Pages/Page00, @./Panel/Pages/PageSend, @./Panel/Pages/PageThanks]
        title_label=@./Panel/Title
        wording_label=[@./Panel/Pages/Page00/Wording, @./Panel/Pages/PageThanks/Wording]
        buttons=[@./Panel/Bar/Back, @./Panel/Bar/Next, @./Panel/Bar/Send]
        sending=@./Panel/Pages/PageSend/Sending send_failed=@./Panel/Pages/PageSend/Failed

    node Panel active=false {
        UIPanel depth=50
        # Dims the screen behind and keeps its taps from the scene.
        UISprite sprite="panel_backdrop" width=1080 height=1920 color=#000000b8
        BoxCollider2D

        node Pages {
            UISprite sprite="q_board" width=980 height=1560 depth=1

            node Page00 active=false {
                QuestionnairePage type=FirstPage
                node Wording pos=(0, 280, 0) {
                    UILabel width=820 height=420 font_size=46 alignment=center depth=2 color=#f3e4c2ff
                }
                node BtnAnswer pos=(0, -100, 0) {
                    UISprite sprite="q_btn_answer" width=620 height=130 depth=2
                    BoxCollider2D
                    UIButton on_click="AppliQuestionnaire.OnAnswer"
                    node Label pos=(30, 0, 0) { UILabel text="Answer" width=500 font_size=48 alignment=center depth=3 }
                }
                node BtnLater pos=(0, -250, 0) {
                    UISprite sprite="q_btn_later" width=620 height=130 depth=2
                    BoxCollider2D
                    UIButton on_click="AppliQuestionnaire.OnLaterAnswer"
                    node Label pos=(30, 0, 0) { UILabel text="Maybe later" width=500 font_size=44 alignment=center depth=3 }
                }
                node BtnNoAnswer pos=(0, -400, 0) {
                    UISprite sprite="q_btn_decline" width=620 height=130 depth=2
                    BoxCollider2D
                    UIButton on_click="AppliQuestionnaire.OnNoAnswer"
                    node Label pos=(30, 0, 0) { UILabel text="No, thanks" width=500 font_size=44 alignment=center depth=3 }
                }
            }

            node PageSend active=false {
                QuestionnairePage type=Transmission
                node Sending pos=(0, 60, 0) {
                    UILabel text="Sending your answers..." width=820 font_size=48 alignment=center depth=2 color=#f3e4c2ff
                }
                node Failed active=false {
                    node Message pos=(0, 260, 0) {
                        UILabel text="Your answers could not be sent.\nPlease check the connection and try again." width=820 height=260
                            font_size=44 alignment=center depth=2 color=#f3e4c2ff
                    }
                    node BtnSendAgain pos=(0, -40, 0) {
                        UISprite sprite="btn_retry" width=560 height=140 depth=2
                        BoxCollider2D
                        UIButton on_click="AppliQuestionnaire.OnRetry"
                        node Label pos=(40, 0, 0) { UILabel text="Try again" width=440 font_size=48 alignment=center depth=3 }
                    }
                    node BtnSendLater pos=(0, -220, 0) {
                        UISprite sprite="q_btn_later" width=620 height=130 depth=2
                        BoxCollider2D
                        UIButton on_click="AppliQuestionnaire.OnClose"
                        node Label pos=(30, 0, 0) { UILabel text="Maybe later" width=500 font_size=44 alignment=center depth=3 }
                    }
                }
            }

            node PageThanks active=false {
                QuestionnairePage type=LastPage
                node Wording pos=(0, 200, 0) {
                    UILabel width=820 height=420 font_size=46 alignment=center depth=2 color=#f3e4c2ff
                }
                node BtnThanksClose pos=(0, -330, 0) {
                    UISprite sprite="btn_ok" width=300 height=130 depth=2
                    BoxCollider2D
                    UIButton on_click="AppliQuestionnaire.OnClose"
                    node Label pos=(22, 0, 0) { UILabel text="Close" width=220 font_size=44 alignment=center depth=3 }
                }
            }
        }

        node Title pos=(0, 630, 0) {
            UILabel width=860 height=160 font_size=56 alignment=center depth=2 color=#f3e4c2ff
        }

        # The button bar: Back on the left, Next or Send on the right.
        node Bar pos=(0, -650, 0) {
            node Back pos=(-230, 0, 0) active=false {
                UISprite sprite="q_btn_back" width=360 height=130 depth=2
                BoxCollider2D
                UIButton on_click="AppliQuestionnaire.OnPageButton(Back)"
                node Label pos=(34, 0, 0) { UILabel text="Back" width=260 font_size=46 alignment=center depth=3 }
            }
            node Next pos=(230, 0, 0) active=false {
                UISprite sprite="q_btn_next" width=360 height=130 depth=2
                BoxCollider2D
                UIButton on_click="AppliQuestionnaire.OnPageButton(Next)"
                node Label pos=(-34, 0, 0) { UILabel text="Next" width=260 font_size=46 alignment=center depth=3 }
            }
            node Send pos=(230, 0, 0) active=false {
                UISprite sprite="q_btn_send" width=360 height=130 depth=2
                BoxCollider2D
                UIButton on_click="AppliQuestionnaire.OnTransmission"
                node Label pos=(-34, 0, 0) { UILabel text="Send" width=260 font_size=46 alignment=center depth=3 }
            }
        }
    }
}
