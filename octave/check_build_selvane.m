function check_build_selvane (refmex)
  % build_selvane, as a user runs it at the Octave prompt, into a folder of
  % its own: the MEX-file it makes is the one called, with the help text
  % and the solvers beside it; the module passes its own self-tests, and
  % it and the solvers there give the same bits as the build of refmex
  % (same_results).  The solvers' self-tests are the build folder's
  % (octave_selftest_*): the same files, nothing of this build to add.
  d = tempname ();
  unwind_protect
    f = build_selvane (d);
    addpath (d);
    expect (strcmp (which ('selvane'), f) && exist (fullfile (d, 'selvane.m'), 'file') == 2, ...
            'build_selvane made %s; selvane resolves to %s', f, which ('selvane'));
    for fn = {'selvane', 'selvane_solve', 'selvane_toeplitz'}
      expect (strcmp (fileparts (which (fn{1})), d), '%s resolves to %s, not into %s', fn{1}, which (fn{1}), d);
    end
    expect (exist (fullfile (d, 'private', 'cauchysolve.mex'), 'file') > 0, 'no solvers'' engine in %s', d);
    [n, nmax] = test ('selvane');
    expect (nmax > 0 && n == nmax, 'test selvane on the built module: %d of %d passed', n, nmax);
    same_results (refmex);
    rmpath (d);
  unwind_protect_cleanup
    if (exist (d, 'dir'))
      confirm_recursive_rmdir (false, 'local');
      rmdir (d, 's');
    end
  end_unwind_protect
end
