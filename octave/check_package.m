function check_package (tarball, prefix, refmex)
  % Installs the package tarball into the package prefix, and nowhere else,
  % as a user would; checks that pkg load makes the installed MEX-file
  % callable with its help beside it, and the solvers with it, that the
  % installed functions are those of inst/ (so that their self-tests are
  % the ones the build folder runs), that the module passes its own
  % self-tests there, that it and the installed solvers give the same bits
  % as the build of refmex, and that pkg uninstall removes it again.
  pkg ('prefix', prefix, prefix);
  pkg ('local_list', fullfile (prefix, 'octave_packages'));
  pkg ('install', tarball);
  pkg ('load', 'selvane');

  f = which ('selvane');
  [d, ~, ext] = fileparts (f);
  expect (strncmp (f, prefix, numel (prefix)) && strcmp (ext, '.mex'), ...
          'selvane resolves to %s, not to a MEX-file in %s', f, prefix);
  expect (exist (fullfile (d, 'selvane.m'), 'file') == 2, 'no help text beside %s', f);
  text = evalc ('help selvane');
  expect (! isempty (strfind (text, '[x, y, G, B, flag] = selvane(mode, n1, n2, x, y, G, B, pivot [, n3])')), ...
          'help selvane does not show the usage line:\n%s', text);

  for fn = {'selvane_solve', 'selvane_toeplitz'}
    g = which (fn{1});
    expect (strcmp (fileparts (g), d), '%s resolves to %s, not into %s', fn{1}, g, d);
  end

  inst = fullfile (fileparts (mfilename ('fullpath')), '..', 'inst');
  top = dir (fullfile (inst, '*.m'));
  privates = dir (fullfile (inst, 'private', '*.m'));
  privates = strcat ('private/', {privates.name});
  for fn = [{top.name}, privates]
    expect (strcmp (fileread (fullfile (d, fn{1})), fileread (fullfile (inst, fn{1}))), ...
            'the installed %s is not inst/%s', fn{1}, fn{1});
  end
  expect (exist (fullfile (d, 'private', 'cauchysolve.mex'), 'file') > 0, 'no solvers'' engine in %s', d);
  [n, nmax] = test ('selvane');
  expect (nmax > 0 && n == nmax, 'test selvane on the installed module: %d of %d passed', n, nmax);

  same_results (refmex);

  pkg ('unload', 'selvane');
  pkg ('uninstall', 'selvane');
  expect (isempty (pkg ('list', 'selvane')) && ! exist (d, 'dir'), 'pkg uninstall left %s', d);
  printf ('installed, tested and uninstalled %s in %s\n', tarball, prefix);
end
