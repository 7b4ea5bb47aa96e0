/* The shell window's help file: each button's topic under the button's id,
   so that a program may ask for the topic of a button by its number. */
#define btn_compile_rtf     1100
#define btn_help_compiler   1101
#define btn_quillmark_help  1102
#define btn_view_help       1103
#define btn_deskrow_help    1104
#define btn_configure       1105
#define btn_about           1106
#define btn_exit            1107
#define btn_error_file      1108
#define btn_text_editor     1109
