" Vim syntax file
" Language: Quillmark metascript (.src)
"
" A line whose first word (after spaces) is a command word, in any case, is a
" command; a first word that begins with ';' makes the line a comment; every
" other line is topic text, which may hold RTF control words and groups.

if exists('b:current_syntax')
  finish
endif

syn case ignore

" Topic text: RTF control words, escaped characters and group braces.
syn match quillmarkRtfControl '\\[a-z]\+-\=\d*' contained containedin=quillmarkText
syn match quillmarkRtfEscape '\\[^a-z]' contained containedin=quillmarkText
syn match quillmarkRtfBrace '[{}]' contained containedin=quillmarkText
syn match quillmarkText '^.*$' contains=quillmarkRtfControl,quillmarkRtfEscape,quillmarkRtfBrace

syn match quillmarkComment '^ *;.*$'

" Commands. Only a space or the end of the line ends a command word: a tab
" makes it part of the word, and the line topic text.
syn match quillmarkCommand '^ *\.\%(TOPIC\|TITLE\|KEYWORD\|UL\|ULBOLD\|ULITALIC\|ULBOLDITAL\|BOLD\|ITALIC\|BOLDITAL\|BROWSE\|TMACRO\|BITMAP\|LBITMAP\|RBITMAP\|FONTSIZE\|CFORE\)\ze\%( \|$\)' nextgroup=quillmarkArgument
syn match quillmarkArgument '.*$' contained contains=quillmarkRtfControl,quillmarkRtfEscape,quillmarkRtfBrace

syn match quillmarkProject '^ *\.\%(HPJOPT\|HPJFILES\|HPJMAP\|HPJBTAG\|HPJCONFIG\|HPJBITMAP\|HPJALIAS\|HPJWIN\|HPJBAGGAGE\)\ze\%( \|$\)' nextgroup=quillmarkProjectLine
syn match quillmarkProjectLine '.*$' contained

syn match quillmarkInclude '^ *\.INCLUDE\ze\%( \|$\)' nextgroup=quillmarkIncludeName skipwhite
syn match quillmarkIncludeName '[^ ]\+' contained

" Hotspots: a context string (or macro) and a text between double quotes.
syn match quillmarkHotspot '^ *\.\%(LINK\|POP\|BMLINK\|MACROLINK\)\ze\%( \|$\)' nextgroup=quillmarkHotspotTarget skipwhite
syn match quillmarkHotspotTarget '[^ ]\+' contained nextgroup=quillmarkHotspotText skipwhite
syn region quillmarkHotspotText start='"' end='"' contained oneline

hi def link quillmarkComment Comment
hi def link quillmarkCommand Statement
hi def link quillmarkProject PreProc
hi def link quillmarkProjectLine String
hi def link quillmarkInclude Include
hi def link quillmarkIncludeName String
hi def link quillmarkHotspot Statement
hi def link quillmarkHotspotTarget Identifier
hi def link quillmarkHotspotText Underlined
hi def link quillmarkRtfControl Special
hi def link quillmarkRtfEscape SpecialChar
hi def link quillmarkRtfBrace Delimiter

let b:current_syntax = 'quillmark'
