" A .src file is a Quillmark metascript when its first line that is neither
" blank nor a comment (';') begins with a dot command.
function! s:DetectQuillmark()
  for l:line in getline(1, min([line('$'), 200]))
    if l:line =~# '^\s*$' || l:line =~# '^ *;'
      continue
    endif
    if l:line =~? '^ *\.\%(INCLUDE\|TOPIC\|TITLE\|KEYWORD\|UL\|ULBOLD\|ULITALIC\|ULBOLDITAL\|BOLD\|ITALIC\|BOLDITAL\|BROWSE\|TMACRO\|BITMAP\|LBITMAP\|RBITMAP\|FONTSIZE\|CFORE\|LINK\|POP\|BMLINK\|MACROLINK\|HPJOPT\|HPJFILES\|HPJMAP\|HPJBTAG\|HPJCONFIG\|HPJBITMAP\|HPJALIAS\|HPJWIN\|HPJBAGGAGE\)\%( \|$\)'
      setfiletype quillmark
    endif
    return
  endfor
endfunction

autocmd BufRead,BufNewFile *.src,*.SRC call s:DetectQuillmark()
