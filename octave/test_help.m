function test_help ()
  % `help selvane` shows the help text beside the MEX-file, while calls go
  % to the MEX-file itself.
  text = evalc ('help selvane');
  usage = '[x, y, G, B, flag] = selvane(mode, n1, n2, x, y, G, B, pivot [, n3])';
  if (isempty (strfind (text, usage)))
    error ('help selvane does not show the usage line; it printed:\n%s', text);
  end
  for word = {'mode = 0', 'mode = 1', 'flag', 'Null denominator', 'See also'}
    if (isempty (strfind (text, word{1})))
      error ('help selvane does not mention "%s"', word{1});
    end
  end
  [~, ~, ext] = fileparts (which ('selvane'));
  if (! strcmp (ext, '.mex'))
    error ('selvane resolves to %s, not to the MEX-file', which ('selvane'));
  end
  printf ('help selvane: usage line shown, calls go to %s\n', which ('selvane'));
end
